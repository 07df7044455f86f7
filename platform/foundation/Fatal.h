#pragma once
// ns::fatal: how a platform stand-in fails loudly on a call it cannot honour (a misuse that would
// otherwise deadlock or corrupt state): the message goes to stderr, then the process aborts.
namespace ns {

[[noreturn]] void fatal(const char* component, const char* message);

}  // namespace ns
