#include "platform/host/ApplicationMain.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <malloc.h>
#include <unistd.h>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SharedInstance.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/host/DemoServer.h"
#include "platform/host/DemoSettings.h"
#include "platform/host/Options.h"
#include "platform/host/RequestLog.h"
#include "platform/host/ScriptRunner.h"
#include "platform/host/Session.h"
#include "platform/net/HTTPURLProtocol.h"
#include "platform/services/MailComposeViewController.h"
#include "platform/services/PhotoLibrary.h"
#include "platform/services/Sharing.h"
#include "platform/ui/Device.h"
#include "platform/ui/MemoryWarningMonitor.h"
#include "platform/ui/Screen.h"

namespace host {
namespace {

void playDevice(const Options& options) {
    bool tablet = options.device == Options::Device::Tablet;
    ui::Device::currentDevice()->setUserInterfaceIdiom(tablet ? ui::UserInterfaceIdiom::Pad : ui::UserInterfaceIdiom::Phone);
    ui::Screen::mainScreen().setBounds(tablet ? cg::Rect(0, 0, 768, 1024) : cg::Rect(0, 0, 320, 480));
    ui::Screen::mainScreen().setScale(2.0);
}

std::string versionText() {
    auto bundle = ns::Bundle::mainBundle();
    const ns::Value value = bundle->objectForInfoDictionaryKey("CFBundleShortVersionString");
    const auto* version = value.string();
    return "kpl " + (version ? *version : std::string("(no version in the main bundle)")) + "\n";
}

// Why the home folder cannot be used (a file, or a symbolic link that leads to no folder, stands at
// it or in its path), naming where it came from.
std::optional<std::string> homeRefusal(const Options& options) {
    const std::string home = options.home ? *options.home : ns::FileManager::defaultManager()->homeDirectory();
    const auto file = ns::FileManager::defaultManager()->fileInTheWayOfFolder(home);
    if (!file) return std::nullopt;
    const char* variable = std::getenv("KPL_HOME");
    const std::string named = options.home ? "--home " + home
                              : variable && home == variable ? "KPL_HOME " + home
                                                             : "the home folder " + home;
    std::error_code ec;
    const bool link = std::filesystem::is_symlink(*file, ec);
    if (*file == home) return named + (link ? " is a symbolic link that leads to no folder" : " is a file, not a folder");
    return named + " cannot be made: " + *file + (link ? " is a symbolic link that leads to no folder" : " is a file");
}

// "2 messages sent in this run were not written (why)": how many records of what the person did are lost.
std::string lossOf(const svc::UnwrittenRecords& records, const std::string& noun, const std::string& done,
                   const std::string& lost) {
    const bool one = records.count == 1;
    return std::to_string(records.count) + " " + noun + (one ? " " : "s ") + done + " in this run " + (one ? "was" : "were") +
           " not " + lost + " (" + (records.lastError ? records.lastError->localizedDescription() : "") + ")";
}

// What the person changed or did in this run that is not on the disk at its end, a sentence each.
std::vector<std::string> lossesOfTheRun() {
    std::vector<std::string> losses;
    if (auto unsaved = ns::UserDefaults::unsavedChangesErrorOfAnyInstance()) {
        losses.push_back("the settings changed in this run were not saved (" + unsaved->localizedDescription() + ")");
    }
    if (auto mail = svc::MailComposeViewController::unwrittenMessages(); mail.count > 0) {
        losses.push_back(lossOf(mail, "message", "sent", "written"));
    }
    if (auto shares = svc::Sharing::shared()->unwrittenShares(); shares.count > 0) {
        losses.push_back(lossOf(shares, "share", "made", "recorded"));
    }
    if (auto pictures = svc::PhotoLibrary::sharedInstance()->unwrittenImages(); pictures.count > 0) {
        losses.push_back(lossOf(pictures, "picture", "saved", "written"));
    }
    return losses;
}

}  // namespace

int ApplicationMain(int argc, char** argv, const std::optional<std::string>& principalClassName,
                    const std::optional<std::string>& delegateClassName) {
    // One arena for every thread, before any thread starts. Pictures are decoded on the loading
    // threads; with an arena per thread, what one thread frees serves only the next decodes in
    // that arena, so each arena grows to the largest it has seen. The memory warning's trim walks
    // every arena, but hands back only whole free pages, not the space left between blocks still
    // in use. Measured with the optimised program on sessions of large pictures (galleries of
    // 1500 x 1500 photos and lists of thumbnails, three rounds): one arena peaked at 48-50 MB on
    // the phone and 51-52 MB on the tablet, the default arenas at 55-68 and 61-72 MB; after a
    // warning the tablet held 41 MB against 56-68 MB. The cost is one lock that the threads take
    // turns at: the same sessions ran in the same time (12.7-12.9 s) either way.
    ::mallopt(M_ARENA_MAX, 1);
    auto options = Options::parse(argc, argv);
    if (!options) {
        std::cerr << "kpl: " << options.error().localizedDescription() << "\n"
                  << Options::usage() << "(kpl --help says more)\n";
        return 2;
    }
    if (options->showHelp) {
        std::cout << Options::help();
        return 0;
    }
    if (options->showVersion) {
        std::cout << versionText();
        return 0;
    }
    if (principalClassName && *principalClassName != "UIApplication") {
        std::cerr << "kpl: the principal class " << *principalClassName << " is not supported\n";
        return 1;
    }
    std::ifstream scriptFile;
    if (options->script && *options->script != "-") {
        if (auto opened = openScript(*options->script, scriptFile); !opened) {
            std::cerr << "kpl: " << opened.error().localizedDescription() << "\n";
            return 2;
        }
    }

    if (auto refusal = homeRefusal(*options)) {
        std::cerr << "kpl: " << *refusal << "\n";
        return 2;
    }

    ns::RunLoop::setMainThread();
    if (options->home) ns::FileManager::defaultManager()->setHomeDirectory(*options->home);
    auto clock = std::make_shared<ns::ManualClock>(ns::SystemClock().now());
    ns::Clock::install(clock);
    playDevice(*options);

    std::string trusted;
    for (const auto& file : options->caCertificateFiles) {
        auto pem = ns::FileManager::defaultManager()->contentsAtPath(file);
        if (!pem || std::string_view(reinterpret_cast<const char*>(pem->data()), pem->size()).find("-----BEGIN CERTIFICATE-----") ==
                        std::string_view::npos) {
            std::cerr << "kpl: --cacert " << file << ": no PEM certificate can be read from it\n";
            return 2;
        }
        trusted.append(pem->begin(), pem->end());
        trusted += "\n";
    }
    net::HTTPURLProtocol::setAdditionalCACertificates(trusted);

    std::unique_ptr<DemoServer> demo;
    if (options->demo) {
        auto started = DemoServer::start(DemoServer::defaultFeedsFolder());
        if (!started) {
            std::cerr << "kpl: " << started.error().localizedDescription() << "\n";
            return 1;
        }
        demo = std::move(*started);
        applyDemoSettings(DemoServer::defaultFeedsFolder());
    } else {
        for (const auto& mapping : options->connectTo) {
            net::HTTPURLProtocol::addHostMapping(*net::HTTPURLProtocol::parseHostMapping(mapping));
        }
    }
    if (options->verbose) RequestLog::install(std::cerr);

    int status = 0;
    // The end waits for nothing in flight longer than a command does.
    std::optional<ns::RunLoop::WaitBound> ending;
    std::chrono::steady_clock::time_point endingStarted;
    {
        Session session(*clock);
        session.setSettleBound(Session::kSettleBound);
        auto delegate = Session::makeDelegate(delegateClassName);
        auto launched = delegate ? session.launch(*delegate) : ns::Result<void>(delegate.error());
        printWarnings(session, "launch", std::cerr);
        // From here on the application hears of high memory as on the device.
        ui::MemoryWarningMonitor memoryWarnings;
        if (launched) memoryWarnings.start();
        if (!launched) {
            std::cerr << "kpl: " << launched.error().localizedDescription() << "\n";
            status = 1;
        } else {
            if (options->orientation == Options::Orientation::Landscape) {
                (void)session.run("rotate landscape");
                printWarnings(session, "--orientation landscape", std::cerr);
            }
            if (!options->script) {
                std::cout << session.screen() << std::flush;
            } else {
                if (!options->quiet) std::cout << session.screen() << std::flush;
                const bool fromInput = *options->script == "-";
                std::istream& in = fromInput ? std::cin : scriptFile;
                const ScriptOutput output{options->quiet, fromInput && isatty(STDIN_FILENO)};
                if (!runScript(session, in, std::cout, std::cerr, output)) status = 1;
            }
        }
        memoryWarnings.stop();
        endingStarted = std::chrono::steady_clock::now();
        ending.emplace(Session::kSettleBound);
        // The end waits for the pictures being saved, downloading or writing, within its bound; one
        // still under way then is lost, and said so below.
        session.terminate();
    }
    // Nothing of the application may outlive the server it loads from, nor the clock.
    ns::RunLoop::main().resetWhenBackgroundWorkEnds(endingStarted);
    ending.reset();
    // The settings' last chance to reach the disk, waiting for another run's lock, before the
    // verdict: nothing writes them after it (changes whose write failed stay unsaved), so it is true
    // of the file.
    ns::UserDefaults::writePendingChanges();
    for (const std::string& loss : lossesOfTheRun()) {
        std::cerr << "kpl: " << loss << "\n";
        status = 1;
    }
    ns::resetSharedInstances();
    if (options->verbose) RequestLog::uninstall();
    demo.reset();
    ns::Clock::install(nullptr);
    return status;
}

}  // namespace host
