/*
 * Makes a key and a self-signed certificate in memory and returns both as PEM text.
 * makeDemoCertificate fills in the fields, adds the extensions, signs and then writes both out
 * through pemOf. The key, the certificate and the memory BIO sit in owning pointers, so an early
 * return frees them, and no state is kept between calls.
 */
#include "platform/host/DemoCertificate.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <functional>
#include <memory>

namespace host {

namespace {

// Free has to return void, which is why BIOPtr uses BIO_free_all: BIO_free returns an int.
template <class T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* p) const { Free(p); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using CertificatePtr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using BIOPtr = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;

ns::Error certificateError(const char* what) {
    return ns::Error::withDescription("HostErrorDomain", 2, std::string("demo certificate: ") + what);
}

bool addExtension(X509* certificate, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // The certificate is its own issuer, hence passed twice. The "hash" key identifier is computed
    // from the subject's public key, so that key must be set before extensions are added.
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (!extension) return false;
    const bool added = X509_add_ext(certificate, extension, -1) == 1;
    // X509_add_ext stores a copy, so this one is freed whether or not adding succeeded.
    X509_EXTENSION_free(extension);
    return added;
}

std::string pemOf(const std::function<int(BIO*)>& write) {
    BIOPtr bio(BIO_new(BIO_s_mem()));
    if (!bio || write(bio.get()) != 1) return {};
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio.get(), &data);
    // The bytes belong to the BIO, which is freed on return, so they are copied. An empty string
    // tells the caller that writing failed.
    return length > 0 ? std::string(data, static_cast<std::size_t>(length)) : std::string();
}

}  // namespace

ns::Result<LoopbackHTTPServer::TLSIdentity> makeDemoCertificate() {
    KeyPtr key(EVP_EC_gen("P-256"));
    if (!key) return certificateError("no key");
    CertificatePtr certificate(X509_new());
    if (!certificate) return certificateError("no certificate");
    // Versions count from zero: 2 means X.509 v3, which extensions require.
    X509_set_version(certificate.get(), 2);
    unsigned char serial[16];
    if (RAND_bytes(serial, sizeof serial) != 1) return certificateError("no serial number");
    BIGNUM* number = BN_bin2bn(serial, sizeof serial, nullptr);
    // With the top bit of the 128 clear, the serial's encoding needs no leading zero byte and
    // stays within 16.
    BN_clear_bit(number, 127);
    BN_to_ASN1_INTEGER(number, X509_get_serialNumber(certificate.get()));
    BN_free(number);
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -86400L);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 86400L * 3660);
    X509_set_pubkey(certificate.get(), key.get());
    X509_NAME* name = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("KPL demo"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("KPL demo feeds"), -1, -1, 0);
    X509_set_issuer_name(certificate.get(), name);
    const bool extended =
        addExtension(certificate.get(), NID_basic_constraints, "critical,CA:TRUE") &&
        addExtension(certificate.get(), NID_key_usage, "critical,digitalSignature,keyCertSign") &&
        addExtension(certificate.get(), NID_ext_key_usage, "serverAuth") &&
        addExtension(certificate.get(), NID_subject_key_identifier, "hash") &&
        addExtension(certificate.get(), NID_subject_alt_name,
                     "DNS:*.kpl-services.example,DNS:*.kpl-demo.example,DNS:*.kpl-radio.example,DNS:localhost,IP:127.0.0.1");
    if (!extended) return certificateError("cannot name the hosts");
    // The signature covers the fields and extensions above, so signing comes after them.
    if (X509_sign(certificate.get(), key.get(), EVP_sha256()) == 0) return certificateError("cannot sign");

    LoopbackHTTPServer::TLSIdentity identity;
    identity.certificatePEM = pemOf([&](BIO* bio) { return PEM_write_bio_X509(bio, certificate.get()); });
    identity.privateKeyPEM = pemOf([&](BIO* bio) {
        return PEM_write_bio_PrivateKey(bio, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    });
    if (identity.certificatePEM.empty() || identity.privateKeyPEM.empty()) return certificateError("cannot write PEM");
    return identity;
}

}  // namespace host
