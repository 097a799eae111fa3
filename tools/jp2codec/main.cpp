// jp2codec: the codec's plain C interface at work from the command line.
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "imagefiles/interrupt_cleanup.h"
#include "jp2codec/decode_command.h"
#include "jp2codec/decoder_session.h"
#include "jp2codec/info_command.h"
#include "jp2codec/status_text.h"

namespace {

constexpr const char* kUsage =
    "usage: jp2codec info FILE\n"
    "       jp2codec decode IN OUT [--reduce F | --zoom Z] [--byte-order little|big]\n"
    "  info FILE    every property the decoder answers for FILE, with its precinct sizes\n"
    "  decode       decodes IN to OUT: .pgx writes one file per component (OUT_0.pgx, ...),\n"
    "               .pgm one component, .ppm three; --reduce keeps every F-th sample and line,\n"
    "               --zoom repeats each sample Z times; --byte-order sets the order of PGX\n"
    "               samples above 8 bits (default little)\n";

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << kUsage;
        return 2;
    }
    std::string command = argv[1];
    if (command == "--help" || command == "-h") {
        std::cout << kUsage;
        return 0;
    }
    imagefiles::removePendingFilesOnInterrupt();
    try {
        if (command == "info" && argc == 3) {
            jp2codec::printInfo(argv[2], std::cout);
            return 0;
        }
        if (command == "decode") {
            jp2codec::decodeToFile(std::vector<std::string>(argv + 2, argv + argc));
            return 0;
        }
        std::cerr << kUsage;
        return 2;
    } catch (const std::invalid_argument& error) {
        std::cerr << "jp2codec: " << error.what() << '\n' << kUsage;
        return 2;
    } catch (const jp2codec::CodecFailure& failure) {
        std::cerr << "jp2codec: " << failure.what() << ": status " << failure.status() << " ("
                  << jp2codec::statusMeaning(failure.status()) << ")\n";
        return 1;
    } catch (const std::exception& error) {
        std::cerr << "jp2codec: " << error.what() << '\n';
        return 1;
    }
}
