// An HTTP answer's head as the transport reads it: one line at a time, up to the blank line that
// ends the final block (interim answers before it), then its announced length.
#include <string_view>

#include "platform/net/HTTPResponseHead.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    net::detail::HTTPResponseHead head;
    while (!rest.empty()) {
        auto end = rest.find('\n');
        std::string_view line = end == std::string_view::npos ? rest : rest.substr(0, end + 1);
        rest.remove_prefix(line.size());
        if (head.readLine(line)) break;
    }
    (void)head.announcedContentLength();
    return 0;
}
