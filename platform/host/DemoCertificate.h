#pragma once
// host::DemoCertificate: a certificate made for the demo feeds' https hosts: a fresh key and a
// self-signed certificate, valid for a day either side of now plus ten years, whose names cover
// every host of the demo ("*.kpl-services.example", "*.kpl-demo.example", "*.kpl-radio.example")
// and "localhost" and 127.0.0.1. Trusting it (as `--demo` does) makes those hosts' https answers
// verify; nothing else is trusted by it. Made with OpenSSL on any thread; each call makes a new one.
#include "platform/foundation/Result.h"
#include "platform/host/LoopbackHTTPServer.h"

namespace host {

// The certificate (which is also what a client trusts) and its key, in PEM.
ns::Result<LoopbackHTTPServer::TLSIdentity> makeDemoCertificate();

}  // namespace host
