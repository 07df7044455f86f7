/*
 * Builds the mail sheet, shows its fields as labels and turns Send into a text file in the sent
 * folder. Each setter stores its value and refreshes the content screen, which reads everything
 * back from the sheet. Sending makes the folder, sweeps it once for leftovers, writes the message
 * under the first free name for the current second and then tells the delegate; cancelling only
 * tells the delegate. The mail switch, the count of unwritten messages and the last folder swept
 * are shared by the whole process.
 */
#include "platform/services/MailComposeViewController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "platform/foundation/Date.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/SharedInstance.h"
#include "platform/foundation/StringUtilities.h"
#include "platform/ui/BarItems.h"
#include "platform/ui/Label.h"

namespace svc {
namespace {

// The most messages written in one second of the clock: far more than a person sends.
constexpr int kMaximumMessagesPerSecond = 1000;

struct MailSettings {
    bool canSendMail = true;
    UnwrittenRecords unwritten;
    // The sent folder whose abandoned temporary files went, at the first message sent into it.
    std::string sweptFolder;
};
ns::SharedInstance<MailSettings> gSettings;

// A header value on one line, so a subject or an address cannot add headers of its own.
std::string headerValue(std::string_view text) {
    std::string value(text);
    for (char& c : value) {
        if (c == '\r' || c == '\n') c = ' ';
    }
    return value;
}

// Each value is cleaned before joining, so a line break inside one address cannot split the header
// line.
std::string joined(const std::vector<std::string>& values) {
    std::vector<std::string> cleaned;
    for (const std::string& value : values) cleaned.push_back(headerValue(value));
    return ns::join(cleaned, ", ");
}

// Formats in UTC, which is what lets the Date header end in a fixed "+0000". Rounding down rather
// than towards zero keeps moments before 1970 in their own second: -0.5 becomes -1, not 0. A time
// that cannot be broken down gives an empty string.
std::string formatted(ns::Date date, const char* pattern) {
    const double seconds = std::floor(date.timeIntervalSince1970());
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm parts{};
    if (!std::isfinite(seconds) || !gmtime_r(&time, &parts)) return "";
    char text[64];
    std::strftime(text, sizeof text, pattern, &parts);
    return text;
}

// The screen inside the sheet: the message's fields as labels.
class MailComposeContentViewController_ : public ui::ViewController {
public:
    explicit MailComposeContentViewController_(MailComposeViewController* sheet) : sheet_(sheet) {}

    void viewDidLoad() override {
        const cg::Rect bounds = view()->bounds();
        float y = 8;
        for (auto* label : {&to_, &cc_, &subject_, &body_}) {
            *label = std::make_shared<ui::Label>(cg::Rect(8, y, bounds.width() - 16, 30));
            view()->addSubview(*label);
            y += 34;
        }
        body_->setNumberOfLines(0);
        // The body starts where the loop put the fourth label (8 + 3 * 34 = 110) and takes the
        // remaining height less a 10 point margin: in a view 460 high it is 340 high and ends at
        // 450. Below a height of 150 it stays at 30.
        body_->setFrame(cg::Rect(8, 8 + 3 * 34, bounds.width() - 16, std::max(30.f, bounds.height() - 120)));
        refresh();
    }

    void refresh() {
        setTitle(sheet_->subject().empty() ? "New Message" : sheet_->subject());
        // The labels exist only once `viewDidLoad` has run, and that calls `refresh` itself, so
        // values set earlier are not lost. The title above needs no view and is set either way.
        if (!isViewLoaded()) return;
        to_->setText("To: " + joined(sheet_->toRecipients()));
        cc_->setText(sheet_->ccRecipients().empty() ? "" : "Cc: " + joined(sheet_->ccRecipients()));
        cc_->setHidden(sheet_->ccRecipients().empty());
        subject_->setText("Subject: " + sheet_->subject());
        body_->setText(sheet_->messageBody());
    }

private:
    MailComposeViewController* sheet_;  // the sheet owns this screen
    std::shared_ptr<ui::Label> to_, cc_, subject_, body_;
};

}  // namespace

bool MailComposeViewController::canSendMail() { return gSettings.get()->canSendMail; }

void MailComposeViewController::setCanSendMail(bool canSend) { gSettings.get()->canSendMail = canSend; }

UnwrittenRecords MailComposeViewController::unwrittenMessages() { return gSettings.get()->unwritten; }

std::shared_ptr<MailComposeViewController> MailComposeViewController::make() {
    if (!canSendMail()) return nullptr;
    auto sheet = std::make_shared<MailComposeViewController>();
    // The buttons belong to the content screen, which the sheet owns; a strong capture in their
    // handlers would close a cycle and the sheet would never be freed.
    std::weak_ptr<MailComposeViewController> weak = sheet;
    auto content = std::make_shared<MailComposeContentViewController_>(sheet.get());
    content->navigationItem()->setLeftBarButtonItem(ui::BarButtonItem::initWithBarButtonSystemItem(
        ui::BarButtonSystemItem::Cancel, [weak](ui::BarButtonItem&) {
            if (auto self = weak.lock()) self->cancel();
        }));
    content->navigationItem()->setRightBarButtonItem(
        ui::BarButtonItem::initWithTitle("Send", ui::BarButtonItemStyle::Done, [weak](ui::BarButtonItem&) {
            if (auto self = weak.lock()) self->send();
        }));
    // Must be set before `refresh`, which reaches the screen through `content_`.
    sheet->content_ = content;
    sheet->setRootViewController(content);
    sheet->refresh();
    return sheet;
}

MailComposeViewController::MailComposeViewController() = default;

void MailComposeViewController::setToRecipients(std::vector<std::string> recipients) {
    to_ = std::move(recipients);
    refresh();
}

void MailComposeViewController::setCcRecipients(std::vector<std::string> recipients) {
    cc_ = std::move(recipients);
    refresh();
}

void MailComposeViewController::setSubject(std::string subject) {
    subject_ = std::move(subject);
    refresh();
}

void MailComposeViewController::setMessageBody(std::string body, bool isHTML) {
    body_ = std::move(body);
    bodyIsHTML_ = isHTML;
    refresh();
}

void MailComposeViewController::refresh() {
    // A sheet constructed without `make` has no content screen: the cast then gives null, and the
    // setters only store their values.
    if (auto content = std::dynamic_pointer_cast<MailComposeContentViewController_>(content_)) content->refresh();
}

// The Date header is the moment of the call, not of the sending, so two calls can give different
// texts. Cc is left out when there are no such recipients, while To and Subject are written even
// when empty.
std::string MailComposeViewController::messageText() const {
    std::string text = "To: " + joined(to_) + "\n";
    if (!cc_.empty()) text += "Cc: " + joined(cc_) + "\n";
    text += "Subject: " + headerValue(subject_) + "\n";
    text += "Date: " + formatted(ns::Date::now(), "%a, %d %b %Y %H:%M:%S +0000") + "\n";
    text += "MIME-Version: 1.0\n";
    // The first line break ends this header and the second makes the empty line that separates the
    // headers from the body.
    text += std::string("Content-Type: ") + (bodyIsHTML_ ? "text/html" : "text/plain") + "; charset=utf-8\n\n";
    text += body_;
    if (!body_.empty() && body_.back() != '\n') text += "\n";
    return text;
}

std::string MailComposeViewController::sentFolderPath() {
    const auto manager = ns::FileManager::defaultManager();
    return (std::filesystem::path(manager->pathOfHomeFolder(ns::FileManager::HomeFolder::Library)) / kSentFolderLibraryPath).string();
}

std::vector<std::string> MailComposeViewController::namesOfMessageLike(const std::string& path) {
    // "YYYYMMDD-HHMMSS-N.eml": the stem is the second the message was sent in.
    const std::filesystem::path file(path);
    const std::string name = file.filename().string();
    constexpr std::size_t kStemLength = 15;
    // True when the half-open range holds at least one character and nothing but digits 0 to 9;
    // the empty case matters for the number after the second hyphen.
    const auto digits = [&name](std::size_t from, std::size_t to) {
        return to > from && std::all_of(name.begin() + static_cast<std::ptrdiff_t>(from), name.begin() + static_cast<std::ptrdiff_t>(to),
                                        [](char c) { return c >= '0' && c <= '9'; });
    };
    // The length test comes first because it makes the fixed indexes after it valid. Stem, hyphen
    // and ".eml" take 15 + 1 + 4 = 20 characters, so the shortest name accepted has 21, with a
    // one-digit number.
    if (name.size() <= kStemLength + 5 || !name.ends_with(".eml") || name[8] != '-' || name[kStemLength] != '-' || !digits(0, 8) ||
        !digits(9, kStemLength) || !digits(kStemLength + 1, name.size() - 4)) {
        return {};
    }
    const std::string stem = name.substr(0, kStemLength);
    std::vector<std::string> paths;
    // The number in the given name plays no part: a name ending in "-7.eml" gives the same list,
    // from 1 to 1000, as one ending in "-1.eml".
    for (int n = 1; n <= kMaximumMessagesPerSecond; ++n) paths.push_back((file.parent_path() / (stem + "-" + std::to_string(n) + ".eml")).string());
    return paths;
}

void MailComposeViewController::send() {
    if (!mailComposeDelegate()) return;
    const auto manager = ns::FileManager::defaultManager();
    const std::filesystem::path folder = sentFolderPath();
    auto written = manager->createHomeDirectoryAtPath(folder.string());
    std::string path;
    // Swept when the folder differs from the last one swept, so a change of home brings a new
    // sweep. It runs before this message is written, and its result is ignored: a failed sweep
    // does not stop the sending.
    if (written && gSettings.get()->sweptFolder != folder.string()) {
        (void)manager->endAbandonedTemporaryFilesInFolder(folder.string(), namesOfMessageLike);
        gSettings.get()->sweptFolder = folder.string();
    }
    if (written) {
        // The first free name for this second of the clock: a file that stands at one is never replaced.
        const auto paths = namesOfMessageLike((folder / (formatted(ns::Date::now(), "%Y%m%d-%H%M%S") + "-1.eml")).string());
        const std::string text = messageText();
        // The names are passed in order, and the result carries the path taken. An error here ends
        // up in `written`, as one from making the folder does, so both are reported in one place
        // below.
        auto made = manager->writeNewFileAtomically(paths, ns::Data(text.begin(), text.end()));
        if (made) {
            path = std::move(*made);
        } else {
            written = made.error();
        }
    }
    if (!written) {
        gSettings.get()->unwritten.add(1, written.error());
        std::fprintf(stderr, "Mail: cannot write the message sent (%s); it is lost\n", written.error().localizedDescription().c_str());
        finish(MailComposeResult::Failed, written.error());
        return;
    }
    // Set before the delegate is told, so its callback can already read `sentMessagePath`.
    sentPath_ = path;
    finish(MailComposeResult::Sent, std::nullopt);
}

void MailComposeViewController::cancel() {
    if (!mailComposeDelegate()) return;
    finish(MailComposeResult::Cancelled, std::nullopt);
}

void MailComposeViewController::finish(MailComposeResult result, const std::optional<ns::Error>& error) {
    auto self = sharedAs<MailComposeViewController>();  // the delegate usually dismisses (and drops) the sheet
    if (auto delegate = mailComposeDelegate()) delegate->mailComposeControllerDidFinishWithResult(*this, result, error);
}

}  // namespace svc
