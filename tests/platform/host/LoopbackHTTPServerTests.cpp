// host::LoopbackHTTPServer with a client that is slow, as one starved on a busy machine is.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "platform/host/LoopbackHTTPServer.h"

namespace loopback_http_server_tests {
namespace {

// A client that connects and then takes longer than the 5 s cpp-httplib allows by itself before
// it sends its request still gets its answer: the server used to close such a connection
// unanswered, and the client reported the connection lost.
TEST(LoopbackHTTPServer, AClientSlowToSendItsRequestIsStillAnswered) {
    host::LoopbackHTTPServer server([](const host::LoopbackHTTPServer::Request&) {
        return host::LoopbackHTTPServer::Answer::text("answered");
    });
    const int client = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(client, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(server.port()));
    ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    // Silent for 6 s: the server must keep the connection open meanwhile.
    pollfd watch{client, POLLIN | POLLRDHUP, 0};
    EXPECT_EQ(::poll(&watch, 1, 6000), 0) << "the server closed the connection before the request came";

    const std::string request = "GET /list HTTP/1.1\r\nHost: feeds.example\r\n\r\n";
    ASSERT_EQ(::send(client, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
    std::string answer;
    char buffer[4096];
    while (::poll(&watch, 1, 10000) > 0) {
        const ssize_t read = ::recv(client, buffer, sizeof buffer, 0);
        if (read <= 0) break;
        answer.append(buffer, static_cast<std::size_t>(read));
    }
    ::close(client);
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 200")) << answer;
    EXPECT_TRUE(answer.ends_with("answered")) << answer;
}

}  // namespace
}  // namespace loopback_http_server_tests
