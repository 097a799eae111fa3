// jp2codec encode refuses every bad option with one line naming it: a bad
// value with exit status 1, a usage error with 2; nothing is written.
#include <gtest/gtest.h>

#include <fstream>

#include "jp2codec_fixture.h"

using jp2codectest::Jp2codecTool;

namespace {

// One refused option set: the arguments added after IN and OUT, the exit status expected (1 for a
// bad value, 2 for a usage error) and the message.
struct OptionCase {
    const char* name;
    std::string options;
    int status;
    std::string message;  // the whole line after "jp2codec: "
};

// Lets gtest print a failing case by its name alone instead of dumping the struct.
void PrintTo(const OptionCase& c, std::ostream* out) {
    *out << c.name;
}

// Appended only to the status 2 messages, which are usage errors.
const std::string kUsageHint = " (jp2codec --help shows the usage)";

// Some cases pin the order of checks: 2048x4 fails the range message before the power-of-two one,
// 128x64 is in range but has 8192 samples, QuantStyleScalarWhenLossless shows lossless is the
// default without --lossy, and LosslessAndRate shows the conflict is found whichever option comes
// first.
const OptionCase kOptionCases[] = {
    {"RateZero", "--rate 0", 1, "--rate takes a number of at least 1, not '0'"},
    {"RateWord", "--rate fast", 1, "--rate takes a number of at least 1, not 'fast'"},
    {"RateBelowOne", "--rate 0.5", 1, "--rate takes a number of at least 1, not '0.5'"},
    {"SizeZero", "--size 0", 1, "--size takes a whole number of at least 1, not '0'"},
    {"QualityZero", "--quality 0", 1, "--quality takes a whole number from 1 to 100, not '0'"},
    {"QualityAbove100", "--quality 101", 1, "--quality takes a whole number from 1 to 100, not '101'"},
    {"LevelsAbove16", "--levels 17", 1, "--levels takes a whole number from 0 to 16, not '17'"},
    {"LevelsNegative", "--levels -1", 1, "--levels takes a whole number from 0 to 16, not '-1'"},
    {"TileWithoutHeight", "--tile 64", 1,
     "--tile takes two whole numbers from 1 to 4294967295 as AxB, not '64'"},
    {"TileZero", "--tile 0x64", 1, "--tile takes two whole numbers from 1 to 4294967295 as AxB, not '0x64'"},
    {"TileOffsetWithX", "--tile-offset 3x4", 1,
     "--tile-offset takes two whole numbers from 0 to 4294967295 as A,B, not '3x4'"},
    {"ImageOffsetWords", "--image-offset a,b", 1,
     "--image-offset takes two whole numbers from 0 to 4294967295 as A,B, not 'a,b'"},
    {"BlockNotPowerOfTwo", "--block 48x64", 1,
     "--block takes powers of two from 4 to 1024 with at most 4096 samples in all, not '48x64'"},
    {"BlockTooWide", "--block 2048x4", 1, "--block takes two whole numbers from 4 to 1024 as AxB, not '2048x4'"},
    {"BlockTooLarge", "--block 128x64", 1,
     "--block takes powers of two from 4 to 1024 with at most 4096 samples in all, not '128x64'"},
    {"BlockStyleBypass", "--block-style 1", 1,
     "--block-style adds up 2 (reset), 4 (terminate each pass), 8 (vertically causal), 16 (predictable "
     "termination) and 32 (segmentation symbols); bypass (1) is not offered, not '1'"},
    {"BlockStyleAbove63", "--block-style 64", 1, "--block-style takes a whole number from 0 to 63, not '64'"},
    {"PrecinctNotPowerOfTwo", "--precincts 128x128,100x100", 1,
     "--precincts takes sizes that are powers of two, not '100x100'"},
    {"PrecinctTooLarge", "--precincts 65536x64", 1,
     "--precincts takes two whole numbers from 1 to 32768 as AxB, not '65536x64'"},
    {"PrecinctsMoreThanResolutions", "--levels 1 --precincts 64x64,32x32,16x16", 1,
     "--precincts gives 3 sizes for 2 resolutions"},
    {"PrecinctOfOneAboveLowest", "--precincts 64x64,1x1", 1,
     "--precincts: a size of 1 is allowed only at the lowest resolution"},
    {"OrderUnknown", "--order LRPC", 1, "--order takes LRCP, RLCP, RPCL, PCRL or CPRL, not 'LRPC'"},
    {"GuardBitsAbove7", "--guard-bits 8", 1, "--guard-bits takes a whole number from 0 to 7, not '8'"},
    {"QuantStyleAbove2", "--quant-style 3", 1, "--quant-style takes a whole number from 0 to 2, not '3'"},
    {"QuantStyleNoneWhenLossy", "--lossy --quant-style 0", 1,
     "--quant-style 0 (no quantization) goes with --lossless; lossy coding takes 1 or 2"},
    {"QuantStyleScalarWhenLossless", "--quant-style 2", 1,
     "--quant-style 2 goes with lossy coding; --lossless takes 0"},
    {"RoiThreeNumbers", "--roi 1,2,3", 1,
     "--roi takes 4 whole numbers from 0 to 1000 separated by commas, not '1,2,3'"},
    {"RoiEmpty", "--roi 100,100,0,100", 1,
     "--roi takes a region inside the image with a width and height above 0, in thousandths, not '100,100,0,100'"},
    {"RoiOutside", "--roi 500,0,600,100", 1,
     "--roi takes a region inside the image with a width and height above 0, in thousandths, not '500,0,600,100'"},
    {"UnknownOption", "--fast", 2, "unknown option --fast" + kUsageHint},
    {"MissingValue", "--levels", 2, "--levels needs a value" + kUsageHint},
    {"LosslessAndLossy", "--lossless --lossy", 2,
     "--lossless excludes --lossy, --rate, --size and --quality" + kUsageHint},
    {"LosslessAndRate", "--rate 5 --lossless", 2,
     "--lossless excludes --lossy, --rate, --size and --quality" + kUsageHint},
    {"RateAndSize", "--rate 5 --size 1000", 2, "--rate, --size and --quality exclude each other" + kUsageHint},
};

class EncodeOptionRefusal : public Jp2codecTool, public ::testing::WithParamInterface<OptionCase> {};

TEST_P(EncodeOptionRefusal, SaysWhatIsWrongOnOneLineAndWritesNothing) {
    const OptionCase& c = GetParam();
    // A valid 2 by 2 grey input, so the only thing wrong in each case is the option.
    std::ofstream(out("in.pgm"), std::ios::binary) << "P5\n2 2\n255\n" << std::string(4, '\x80');
    std::string output;
    EXPECT_EQ(run("encode " + out("in.pgm") + " " + out("out.j2k") + " " + c.options, &output), c.status);
    EXPECT_EQ(output, "jp2codec: " + c.message + "\n");
    // Only the input may remain afterwards; an output file of any size left behind fails the case.
    EXPECT_EQ(filesInFolder(), std::vector<std::string>{"in.pgm"});
}

// Test names come from each case's name, so the names must be unique and valid identifiers.
INSTANTIATE_TEST_SUITE_P(Table, EncodeOptionRefusal, ::testing::ValuesIn(kOptionCases),
                         [](const ::testing::TestParamInfo<OptionCase>& info) { return info.param.name; });

struct FilesCase {
    const char* name;
    // Both the arguments and the message may hold {dir}, replaced by the test's folder before
    // running and comparing.
    std::string arguments;  // IN and OUT, with {dir} for the test's folder
    int status;
    std::string message;
};

void PrintTo(const FilesCase& c, std::ostream* out) {
    *out << c.name;
}

const FilesCase kFilesCases[] = {
    {"NoFiles", "", 2, "encode takes one or more input files and an output file" + kUsageHint},
    {"OnlyInput", "{dir}/in.pgm", 2, "encode takes one or more input files and an output file" + kUsageHint},
    {"OutputOfUnknownKind", "{dir}/in.pgm {dir}/out.tif", 1,
     "{dir}/out.tif: the output must end in .j2k, .j2c or .jpc (a codestream) or .jp2"},
    {"MissingInput", "{dir}/absent.pgm {dir}/out.j2k", 1,
     "cannot open {dir}/absent.pgm: No such file or directory"},
    {"InputDirectory", "{dir} {dir}/out.j2k", 1, "{dir} is a directory"},
    {"EmptyInput", "{dir}/empty.pgm {dir}/out.j2k", 1, "{dir}/empty.pgm is empty"},
    {"InputOfUnknownKind", "{dir}/in.tif {dir}/out.j2k", 1,
     "{dir}/in.tif: the name has no known image extension (.png .pnm .pgm .ppm .pgx)"},
    {"PngThatIsNot", "{dir}/fake.png {dir}/out.j2k", 1, "{dir}/fake.png: not a PNG file"},
    {"PgmCutShort", "{dir}/short.pgm {dir}/out.j2k", 1, "{dir}/short.pgm: the file ends before its samples do"},
    {"OutputFolderMissing", "{dir}/in.pgm {dir}/missing/out.j2k", 1,
     "cannot write {dir}/missing/out.j2k: No such file or directory"},
    {"PgxAbove28Bits", "{dir}/deep.pgx {dir}/out.j2k", 1,
     "{dir}/deep.pgx: 29-bit samples; the encoder takes at most 28"},
};

class EncodeFilesRefusal : public Jp2codecTool, public ::testing::WithParamInterface<FilesCase> {};

// The search resumes after the inserted folder, so a folder path that itself contains "{dir}" is
// not replaced again; "{dir}/in.pgm" with folder "/t" becomes "/t/in.pgm".
std::string replaceFolder(std::string text, const std::string& folder) {
    for (size_t at = text.find("{dir}"); at != std::string::npos; at = text.find("{dir}", at + folder.size()))
        text.replace(at, 5, folder);
    return text;
}

TEST_P(EncodeFilesRefusal, SaysWhatIsWrongOnOneLineAndWritesNothing) {
    const FilesCase& c = GetParam();
    std::ofstream(out("in.pgm"), std::ios::binary) << "P5\n2 2\n255\n" << std::string(4, '\x80');
    std::ofstream(out("in.tif"), std::ios::binary) << "II*";
    std::ofstream(out("empty.pgm"), std::ios::binary);
    // fake.png holds PGM content, so only its extension claims PNG.
    std::ofstream(out("fake.png"), std::ios::binary) << "P5\n2 2\n255\n" << std::string(4, '\x80');
    // A 20 by 20 image needs 400 samples but gets 399, one short.
    std::ofstream(out("short.pgm"), std::ios::binary) << "P5\n20 20\n255\n" << std::string(399, '\x80');
    std::ofstream(out("deep.pgx"), std::ios::binary) << "PG ML +29 1 1\n" << std::string(4, '\x01');
    // Every input is created before the snapshot, so the check afterwards catches any file the
    // refused run adds.
    std::vector<std::string> before = filesInFolder();
    std::string output;
    EXPECT_EQ(run("encode " + replaceFolder(c.arguments, folder_.string()), &output), c.status);
    EXPECT_EQ(output, "jp2codec: " + replaceFolder(c.message, folder_.string()) + "\n");
    EXPECT_EQ(filesInFolder(), before);
}

INSTANTIATE_TEST_SUITE_P(Table, EncodeFilesRefusal, ::testing::ValuesIn(kFilesCases),
                         [](const ::testing::TestParamInfo<FilesCase>& info) { return info.param.name; });

}  // namespace
