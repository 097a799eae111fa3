// plughost: loads format plug-ins and drives them as an image editor would.
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "commands.h"
#include "document_files.h"
#include "jng_options.h"
#include "plugin_reading.h"
#include "platform/resources.h"
#include "platform/script_backend.h"
#include "platform/windows.h"
#include "progress_bar.h"

namespace {

// Printed on standard output by --help, and on standard error after each usage error, which ends
// with status 2.
constexpr const char* kUsage =
    "usage: plughost [options] COMMAND\n"
    "commands:\n"
    "  plugins              list the plug-ins and what their PIPLs say\n"
    "  about NAME           show a plug-in's about box (NAME: corvane, corvane.8bi or its PIPL name)\n"
    "  info FILE            which plug-in opens FILE, and the document it describes\n"
    "  convert IN OUT       open IN (through a plug-in or the host's reader) and write OUT\n"
    "                       through the plug-in that writes its extension (.jng), or\n"
    "                       as PNG (.png), PNM (.pnm .pgm .ppm) or PGX (.pgx, one file per plane)\n"
    "options:\n"
    "  --plugins DIR        where to find plug-ins (default: ../plugins beside this program)\n"
    "  --dialog ACTIONS     user actions played into the plug-ins' dialogs, separated by ';'\n"
    "  --memory-limit MIB   the most memory a document may take (default 8192)\n"
    "  --host-signature SIG the host signature the plug-ins see (default 8BIM)\n"
    "  --record-version N   the format-record version the plug-ins see (default 1)\n"
    "  --version            the host's name, version, signature and format-record version\n"
    "JNG save options (convert to .jng), played into the plug-in's options dialog:\n"
    "  --jng-quality N      image quality slider, 0 to 100 (default 75)\n"
    "  --jng-alpha png|jpeg alpha channel lossless as PNG data (default) or lossy as JPEG\n"
    "  --jng-alpha-quality N  alpha quality slider for JPEG alpha, 0 to 100 (default 75)\n"
    "JPEG 2000 save options (convert to .jp2, or .j2k .j2c .jpc for a bare codestream), handed to\n"
    "the plug-in as the scripting descriptor of a recorded step, played silently:\n"
    "  --j2k-lossless       reversible 5/3 coding (default: lossy at rate 1:10)\n"
    "  --j2k-rate X         lossy at a compression rate 1:X, 1 to 999\n"
    "  --j2k-size BYTES     lossy within a file size of BYTES, 1000 or more\n"
    "  --j2k-quality Q      lossy at quality Q, 1 to 100\n"
    "  --j2k-codestream     a bare codestream instead of a JP2 file\n"
    "  --descriptor K=V,... the descriptor itself, e.g. jkmO=jelY,jkrT=20 (convert prints the one recorded)\n"
    "  --play MODE          display, dont-display or silent (default silent; display with --dialog)\n"
    "  --preview FILE.png   write what the options dialog's preview shows when it closes\n"
    "  --verbose            also print the plug-in's estimate of the file size\n";

// The only state shared with the signal handler. volatile sig_atomic_t is the type a handler may
// write, and host.cancelled reads it so that plug-ins polling for cancellation see a Ctrl-C.
volatile std::sig_atomic_t interrupted = 0;

// Only raises the flag; all reporting is left to the code that polls it.
void onInterrupt(int) {
    interrupted = 1;
}

// Resolves the running program through /proc/self/exe and goes up two levels, so
// /opt/plughost/bin/plughost gives /opt/plughost/plugins. If the link cannot be read, it falls
// back to "plugins" relative to the current directory.
std::string defaultPluginFolder() {
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return "plugins";
    return (self.parent_path().parent_path() / "plugins").string();
}

// `words` holds every argument that is not an option, with the command first. `pluginFolder` is
// computed when the struct is built and replaced by --plugins.
struct Arguments {
    std::string pluginFolder = defaultPluginFolder();
    std::string dialogActions;
    plughost::JngSaveChoices jng;
    plughost::J2kSaveChoices j2k;
    std::vector<std::string> words;
};

// Marks errors that should print the usage text as well; main catches it before std::exception,
// which it also derives from.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Options and words may be mixed in any order. Host-wide settings are written straight into
// `host`, the rest go into the returned Arguments. --version reports the identity as set by the
// options before it, because it prints and exits as soon as it is met.
Arguments parseArguments(int argc, char** argv, plughost::HostContext& host) {
    Arguments arguments;
    for (int i = 1; i < argc; ++i) {
        std::string word = argv[i];
        // Consumes the following argument by advancing `i`, and throws when the option is the last
        // one.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) throw UsageError(word + " needs a value");
            return argv[++i];
        };
        if (word == "--plugins") {
            arguments.pluginFolder = value();
        } else if (word == "--dialog") {
            arguments.dialogActions = value();
        } else if (word == "--memory-limit") {
            std::string text = value();
            char* end = nullptr;
            unsigned long long mebibytes = std::strtoull(text.c_str(), &end, 10);
            // The whole text must be digits and the value 1 to 2^30 MiB, so the shift by 20 fits
            // in 64 bits: "512" gives 512 << 20 = 536870912 bytes.
            if (text.empty() || *end || mebibytes == 0 || mebibytes > (1ull << 30)) {
                throw UsageError("--memory-limit takes a number of MiB");
            }
            host.memoryLimit = mebibytes << 20;
        } else if (word == "--host-signature") {
            std::string signature = value();
            // Exactly four characters are required, packed in their given order.
            if (signature.size() != 4) throw UsageError("--host-signature takes four characters");
            host.identity.signature = HOST_FOUR_CHAR_CODE(signature[0], signature[1], signature[2], signature[3]);
        } else if (word == "--record-version") {
            std::string text = value();
            char* end = nullptr;
            long version = std::strtol(text.c_str(), &end, 10);
            // The range 0..32767 keeps the cast to int16_t exact.
            if (text.empty() || *end || version < 0 || version > 32767) throw UsageError("--record-version takes a number");
            host.identity.recordVersion = static_cast<int16_t>(version);
        } else if (word == "--verbose") {
            host.verbose = true;
        } else if (plughost::takeJ2kFlag(word, arguments.j2k)) {
            continue;
        } else if (word.rfind("--j2k-", 0) == 0 || word == "--descriptor" || word == "--play" || word == "--preview") {
            // value() runs before the call, so even an unknown --j2k-* option consumes the next
            // word before it is rejected.
            if (!plughost::parseJ2kOption(word, value(), arguments.j2k)) throw UsageError("unknown option " + word);
        } else if (word.rfind("--jng-", 0) == 0) {
            // parseJngOption throws std::invalid_argument for a bad value, which main reports with
            // status 2 and no usage text.
            if (!plughost::parseJngOption(word, value(), arguments.jng)) throw UsageError("unknown option " + word);
        } else if (word == "--version") {
            std::cout << "plughost " << PLUGHOST_VERSION << ", host signature "
                      << hostapi::fourCharText(host.identity.signature) << ", format record version "
                      << host.identity.recordVersion << "\n";
            std::exit(0);
        } else if (word == "--help" || word == "-h") {
            std::cout << kUsage;
            std::exit(0);
        } else if (word.size() > 1 && word[0] == '-') {
            throw UsageError("unknown option " + word);
        } else {
            arguments.words.push_back(word);
        }
    }
    return arguments;
}

// As POSIX orders them: the first of LC_ALL, LC_MESSAGES and LANG that is set
// and not empty names the language of messages.
uint16_t languageFromEnvironment() {
    // The first variable that is set and non-empty decides the language even when it is not
    // German: with LC_ALL=C and LANG=de_DE, messages stay neutral.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* language = std::getenv(variable);
        // Only the first two characters are compared, so "de_DE.UTF-8" and "de_AT" both select
        // German.
        if (language && *language) return std::strncmp(language, "de", 2) == 0 ? kLanguageGerman : kLanguageNeutral;
    }
    return kLanguageNeutral;
}

}  // namespace

// The host callbacks and the signal handler are set up before any plug-in can run. A usage problem
// returns 2, any other failure returns 1, and otherwise the command's own result is the exit
// status.
int main(int argc, char** argv) {
    plughost::HostContext host;
    plughost::ProgressBar progressBar;
    host.warn = [](const std::string& text) { std::cerr << "plughost: warning: " << text << "\n"; };
    // Capturing by reference is sound because progressBar lives until main returns.
    host.progress = [&](int32_t done, int32_t total) { progressBar.report(done, total); };
    host.progressDone = [&](bool completed) { progressBar.finish(completed); };
    host.cancelled = [] { return interrupted != 0; };
    // From here on Ctrl-C becomes a cancellation request seen through host.cancelled instead of
    // ending the process at once.
    std::signal(SIGINT, onInterrupt);

    try {
        // May end the process directly for --help or --version.
        Arguments arguments = parseArguments(argc, argv, host);
        if (arguments.words.empty()) throw UsageError("no command");
        SetThreadUILanguage(languageFromEnvironment());
        const bool converting = arguments.words[0] == "convert";
        // The JNG choices are accepted only for exactly "convert IN OUT" with a .jng output.
        if (arguments.jng.any()) {
            const std::vector<std::string>& words = arguments.words;
            if (words.size() != 3 || !converting || plughost::extensionOf(words[2]) != "jng") {
                throw UsageError("the --jng-* options belong to convert with a .jng output");
            }
            // Refuses contradicting choices before anything is read.
            plughost::jngDialogActions(arguments.jng);
            host.jngChoices = arguments.jng;
        }
        if (arguments.j2k.any()) {
            const std::vector<std::string>& words = arguments.words;
            // The extension is taken only when a third word exists, so words[2] is never read out
            // of range.
            std::string extension = words.size() == 3 ? plughost::extensionOf(words[2]) : "";
            if (!converting || words.size() != 3 || (extension != "jp2" && !plughost::isCodestreamExtension(extension))) {
                throw UsageError(
                    "the JPEG 2000 save options belong to convert with a .jp2, .j2k, .j2c or .jpc output");
            }
            host.j2kChoices = arguments.j2k;
        }
        // The --dialog text is parsed before any plug-in is loaded, so malformed actions fail
        // early.
        std::vector<platform::script::Action> actions = platform::script::parseActions(arguments.dialogActions);
        // convert plays them once the document is open (see queueSaveActions).
        if (converting) {
            host.saveActions = actions;
        } else {
            // Other commands queue the actions at once, so they reach whichever dialogs those
            // commands open.
            platform::script::queueActions(actions);
        }
        // The progress bar is ended, as not completed, before each message box is printed, so the
        // message starts on a line of its own.
        platform::script::setMessageBoxSink([&](const platform::script::MessageBoxRecord& box) {
            progressBar.finish(false);
            std::cerr << "plughost: " << box.caption << ": " << box.text << "\n";
        });
        host.mainWindow = CreateWindowEx(0, "plughost", "plughost", WS_POPUP | WS_VISIBLE, 0, 0, 1280, 800, nullptr, 0,
                                         nullptr, nullptr);
        // Every command loads all plug-ins; those that fail to load are only warned about.
        host.plugins = plughost::discoverPlugins(arguments.pluginFolder, host.warn);

        const std::vector<std::string>& words = arguments.words;
        const std::string& command = words[0];
        // Each command needs an exact number of words; anything else falls through to the usage
        // error below.
        if (command == "plugins" && words.size() == 1) return plughost::listPlugins(host, std::cout);
        if (command == "about" && words.size() == 2) return plughost::showAbout(host, words[1], std::cout);
        if (command == "info" && words.size() == 2) return plughost::describeFile(host, words[1], std::cout);
        if (command == "convert" && words.size() == 3) return plughost::convertFile(host, words[1], words[2], std::cout);
        throw UsageError("unknown command or wrong number of arguments: " + command);
    } catch (const UsageError& error) {
        std::cerr << "plughost: " << error.what() << "\n" << kUsage;
        return 2;
    } catch (const std::invalid_argument& error) {
        std::cerr << "plughost: " << error.what() << "\n";
        return 2;
    } catch (const std::exception& error) {
        // Ends a progress line that may still be open so the error text is not appended to it.
        progressBar.finish(false);
        std::cerr << "plughost: " << error.what() << "\n";
        return 1;
    }
}
