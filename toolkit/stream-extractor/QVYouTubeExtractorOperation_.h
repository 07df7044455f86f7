#pragma once
// QVYouTubeExtractorOperation_: the extractor's parsing of one downloaded page, run on the
// extractor's queue. It reads the page as UTF-8, finds the data block the page hands to its scripts
// (after the marker "ls.setItem('PIGGYBACK_DATA', \")]}'", with or without the blank), unescapes it
// as a script string, reads it as JSON and takes a stream address from "content.video.fmt_stream_map".
// Results are left in `extractedURL` and `error`; a cancelled operation ends without either.
// Any thread; the operation's state belongs to the thread that runs it until it has finished.
#include <optional>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Operation.h"
#include "platform/foundation/URL.h"
#include "toolkit/stream-extractor/QVYouTubeExtractor.h"

class QVYouTubeExtractorOperation_ : public ns::Operation {
public:
    NS_CLASS_NAME(QVYouTubeExtractorOperation_)

    void setData(ns::Data data) { data_ = std::move(data); }
    const ns::Data& data() const { return data_; }
    void setVideoQuality(QVYouTubeVideoQuality quality) { videoQuality_ = quality; }
    QVYouTubeVideoQuality videoQuality() const { return videoQuality_; }
    const std::optional<ns::URL>& extractedURL() const { return extractedURL_; }
    const std::optional<ns::Error>& error() const { return error_; }

    // The stream address of the page, or nullopt with `error` set (when given); a cancelled parse
    // gives nullopt without error.
    std::optional<ns::URL> movieURLParsingHTML(const std::string& html, std::optional<ns::Error>* error);
    // Decodes a script string's escapes (\uXXXX, \", \\, \n, ...); nullopt when the text is no
    // valid escaped string (such as one ending in a lone backslash).
    static std::optional<std::string> unescapeString(const std::string& text);

protected:
    void main() override;

private:
    ns::Data data_;
    QVYouTubeVideoQuality videoQuality_ = QVYouTubeVideoQualityLast;
    std::optional<ns::URL> extractedURL_;
    std::optional<ns::Error> error_;
};
