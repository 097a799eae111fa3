// jp2codec: the codec's plain C interface at work from the command line.
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "imagefiles/interrupt_cleanup.h"
#include "jp2codec/codec_failure.h"
#include "jp2codec/decode_command.h"
#include "jp2codec/encode_command.h"
#include "jp2codec/info_command.h"
#include "jp2codec/option_values.h"
#include "jp2codec/status_text.h"

namespace {

// Printed to stdout for --help and to stderr when no command is given. By this text, --quality Q
// stands for rate 501 - 5Q: Q 100 gives rate 1 and Q 1 gives 496.
constexpr const char* kUsage =
    "usage: jp2codec info FILE\n"
    "       jp2codec decode IN OUT [--reduce F | --zoom Z] [--byte-order little|big]\n"
    "       jp2codec encode IN... OUT [options]\n"
    "  info FILE    every property the decoder answers for FILE, with its precinct sizes\n"
    "  decode       decodes IN to OUT: .pgx writes one file per component (OUT_0.pgx, ...),\n"
    "               .pgm one component, .ppm three; --reduce keeps every F-th sample and line\n"
    "               of the reference grid, --zoom repeats each sample Z times; --byte-order\n"
    "               sets the order of PGX samples above 8 bits (default little)\n"
    "  encode       encodes IN (PGM/PPM, PNG, PGX; NAME_0.pgx takes NAME_1.pgx... too, and\n"
    "               several INs give their channels in order) to OUT: .j2k, .j2c or .jpc a\n"
    "               codestream, .jp2 a JP2 file\n"
    "    --lossless                reversible 5/3 wavelet, every bit kept (the default)\n"
    "    --lossy                   irreversible 9/7 wavelet, at 1:10 unless one of:\n"
    "    --rate X                  output of about 1/X of the uncompressed bytes\n"
    "    --size BYTES              output of at most BYTES bytes\n"
    "    --quality Q               1 to 100, as the plug-in's save options: rate 501 - 5Q\n"
    "    --levels N                wavelet decomposition levels, 0 to 16 (default 5)\n"
    "    --tile WxH                tile size (default one tile)\n"
    "    --tile-offset X,Y         where the tile grid starts on the reference grid\n"
    "    --image-offset X,Y        where the image starts on the reference grid\n"
    "    --block WxH               code-block size, powers of two from 4 to 1024, at most\n"
    "                              4096 samples (default 64x64)\n"
    "    --block-style N           sum of 2 reset, 4 terminate each pass, 8 vertically\n"
    "                              causal, 16 predictable termination, 32 segmentation\n"
    "                              symbols (default 16)\n"
    "    --precincts WxH[,WxH...]  precinct sizes in samples, powers of two, from the\n"
    "                              highest resolution down; the last repeats\n"
    "    --order LRCP|RLCP|RPCL|PCRL|CPRL  progression order (default LRCP)\n"
    "    --sop, --eph              SOP markers before and EPH markers after packet headers\n"
    "    --guard-bits N            0 to 7 (default 2)\n"
    "    --quant-style N           0 none (lossless), 1 scalar derived or 2 scalar\n"
    "                              expounded (lossy; default 2)\n"
    "    --roi L,T,W,H             region of interest coded first, in thousandths of the\n"
    "                              image width and height\n";

}  // namespace

// Exit status is 0 on success or --help, 2 for a missing command or a usage error, and 1 for any
// other failure.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << kUsage;
        return 2;
    }
    // --help and -h are recognised only as the first argument.
    std::string command = argv[1];
    if (command == "--help" || command == "-h") {
        std::cout << kUsage;
        return 0;
    }
    // This is called before any command is dispatched, so every command runs with it in place.
    // --help and a missing command return before it.
    imagefiles::removePendingFilesOnInterrupt();
    // Everything after the command word is handed to the command as given.
    std::vector<std::string> arguments(argv + 2, argv + argc);
    try {
        if (command == "info") {
            // info takes exactly one path; more or fewer is a usage error with exit 2.
            if (arguments.size() != 1) throw jp2codec::UsageError("info takes one file");
            jp2codec::printInfo(arguments[0], std::cout);
        } else if (command == "decode") {
            jp2codec::decodeToFile(arguments);
        } else if (command == "encode") {
            jp2codec::encodeToFile(arguments);
        } else {
            throw jp2codec::UsageError("unknown command " + command);
        }
        return 0;
    } catch (const jp2codec::UsageError& error) {
        std::cerr << "jp2codec: " << error.what() << " (jp2codec --help shows the usage)\n";
        return 2;
    } catch (const jp2codec::CodecFailure& failure) {
        // A codec refusal prints its numeric status beside statusMeaning's text for it.
        std::cerr << "jp2codec: " << failure.what() << ": status " << failure.status() << " ("
                  << jp2codec::statusMeaning(failure.status()) << ")\n";
        return 1;
    } catch (const std::exception& error) {
        std::cerr << "jp2codec: " << error.what() << '\n';
        return 1;
    }
}
