#include <gtest/gtest.h>

#include "platform/ui/WebView.h"
#include "testing/FakeURLProtocol.h"
#include "testing/TestEnvironment.h"

using namespace ui;
using testing::FakeURLProtocol;

namespace {

struct Recorder : WebViewDelegate {
    std::vector<std::string> log;
    std::vector<std::string> refuse;
    bool webViewShouldStartLoadWithRequest(WebView&, const net::URLRequest& r, WebViewNavigationType type) override {
        log.push_back("ask " + r.url().absoluteString() + (type == WebViewNavigationType::LinkClicked ? " (link)" : ""));
        for (const auto& prefix : refuse) {
            if (r.url().absoluteString().rfind(prefix, 0) == 0) return false;
        }
        return true;
    }
    void webViewDidStartLoad(WebView&) override { log.push_back("start"); }
    void webViewDidFinishLoad(WebView&) override { log.push_back("finish"); }
    void webViewDidFailLoadWithError(WebView&, const ns::Error& e) override { log.push_back("fail " + std::to_string(e.code())); }
};

class WebViewTests : public testing::TestEnvironment {
protected:
    void SetUp() override { FakeURLProtocol::install(); }
    std::shared_ptr<WebView> web = std::make_shared<WebView>(cg::Rect(0, 0, 320, 400));
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

TEST_F(WebViewTests, HTMLStringsFetchTheirImagesThroughTheLoadingSystemThenFinish) {
    web->setDelegate(recorder);
    FakeURLProtocol::respond("kplhttp://img.example/a.jpg", FakeURLProtocol::Answer::data("jpeg", "image/jpeg"));
    FakeURLProtocol::respond("http://base.example/b.png", FakeURLProtocol::Answer::failure(ns::kURLErrorNotConnectedToInternet));
    web->loadHTMLString("<html><head><title> Derby </title></head><body><img src='kplhttp://img.example/a.jpg'>"
                        "<img src='b.png'><img src='kplhttp://img.example/a.jpg'></body></html>",
                        ns::URL::withString("http://base.example/"));
    EXPECT_TRUE(web->isLoading());
    runUntilIdle();
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"ask http://base.example/", "start", "finish"}));
    EXPECT_EQ(web->pageTitle(), "Derby");
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("document.title;"), "Derby");
    EXPECT_EQ(web->imageURLs(), (std::vector<std::string>{"kplhttp://img.example/a.jpg", "http://base.example/b.png"}));
    EXPECT_EQ(FakeURLProtocol::requestCount("kplhttp://img.example/a.jpg"), 1);
    EXPECT_EQ(web->loadedImageURLs().count("kplhttp://img.example/a.jpg"), 1u);
    EXPECT_EQ(web->failedImageURLs().count("http://base.example/b.png"), 1u);
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("scrollTo(0,0)"), "");
    EXPECT_EQ(web->evaluatedScripts(), (std::vector<std::string>{"scrollTo(0,0)"}));
}

TEST_F(WebViewTests, LinkTapsAskTheDelegateAndKeepAHistory) {
    web->setDelegate(recorder);
    recorder->refuse = {"x-command://"};
    FakeURLProtocol::respond("http://site.example/one", FakeURLProtocol::Answer::text("<title>One</title>", 200, "text/html"));
    FakeURLProtocol::respond("http://site.example/two", FakeURLProtocol::Answer::text("<title>Two</title>", 200, "text/html"));
    web->loadRequest(net::URLRequest(*ns::URL::withString("http://site.example/one")));
    runUntilIdle();
    EXPECT_FALSE(web->simulateLinkTap("x-command://share"));
    EXPECT_TRUE(web->simulateLinkTap("two"));
    runUntilIdle();
    EXPECT_EQ(web->pageTitle(), "Two");
    EXPECT_TRUE(web->canGoBack());
    web->goBack();
    runUntilIdle();
    EXPECT_EQ(web->pageTitle(), "One");
    EXPECT_TRUE(web->canGoForward());
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"ask http://site.example/one", "start", "finish",
                                                       "ask x-command://share (link)", "ask http://site.example/two (link)",
                                                       "start", "finish", "ask http://site.example/one", "start", "finish"}));
}

TEST_F(WebViewTests, ANewLoadOrStopEndsTheLoadInFlightAsCancelled) {
    web->setDelegate(recorder);
    web->loadRequest(net::URLRequest(*ns::URL::withString("http://slow.example/")));  // never answered
    runUntilIdle();
    web->stopLoading();
    EXPECT_FALSE(web->isLoading());
    FakeURLProtocol::respond("http://error.example/", FakeURLProtocol::Answer::failure(ns::kURLErrorTimedOut));
    web->loadRequest(net::URLRequest(*ns::URL::withString("http://error.example/")));
    runUntilIdle();
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"ask http://slow.example/", "start", "fail -999",
                                                       "ask http://error.example/", "start", "fail -1001"}));
}

}  // namespace
