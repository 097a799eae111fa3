// What `jp2codec info` says about every decodable file of the conformance set
// agrees with an independent reader's account of the same main header
// (opj_dump from OpenJPEG, run as a black box).
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <regex>
#include <sstream>

#include "conformance_cases.h"

using namespace testsupport;

namespace {

// A value of -1 means the report never gave that field. Two reports that both lack a field still
// compare equal, and precincts must match in count and order.
struct ComponentFacts {
    long precision = -1, isSigned = -1;
    long levels = -1, blockWidth = -1, blockHeight = -1, blockStyle = -1, reversible = -1, guardBits = -1;
    std::vector<std::pair<long, long>> precincts;
    bool operator==(const ComponentFacts& o) const {
        return precision == o.precision && isSigned == o.isSigned && levels == o.levels &&
               blockWidth == o.blockWidth && blockHeight == o.blockHeight && blockStyle == o.blockStyle &&
               reversible == o.reversible && guardBits == o.guardBits && precincts == o.precincts;
    }
};

// Progression is held as an index in the order LRCP, RLCP, RPCL, PCRL, CPRL. Tiles is the tile
// count, not a size.
struct HeaderFacts {
    long x0 = -1, y0 = -1, x1 = -1, y1 = -1;
    long tileX0 = -1, tileY0 = -1, tileWidth = -1, tileHeight = -1, tiles = -1;
    long progression = -1, layers = -1, sop = -1, eph = -1;
    std::vector<ComponentFacts> components;
};

// Lets EXPECT_EQ print both sides of a component mismatch in full.
std::ostream& operator<<(std::ostream& out, const ComponentFacts& c) {
    out << "{prec " << c.precision << " sgnd " << c.isSigned << " levels " << c.levels << " cblk " << c.blockWidth
        << 'x' << c.blockHeight << " style " << c.blockStyle << " rev " << c.reversible << " guard " << c.guardBits
        << " precincts";
    for (auto p : c.precincts) out << ' ' << p.first << 'x' << p.second;
    return out << '}';
}

// Patterns are compiled once: the reports run to thousands of lines.
const std::regex& pattern(const std::string& text) {
    // The cache is keyed by pattern text and keeps one regex per distinct text. References into a
    // std::map stay valid as it grows, so returned references outlive later insertions.
    static std::map<std::string, std::regex> compiled;
    auto found = compiled.find(text);
    if (found == compiled.end()) found = compiled.emplace(text, std::regex(text)).first;
    return found->second;
}

long number(const std::string& text) {
    // Base 0 accepts decimal, "0x" hex and leading-zero octal, so "0x1f" gives 31. Text with no
    // leading digits gives 0.
    return std::strtol(text.c_str(), nullptr, 0);
}

// Grows the vector so that components may be met in any order. Slots added on the way hold all -1
// until filled.
ComponentFacts& componentAt(HeaderFacts& facts, size_t index) {
    if (facts.components.size() <= index) facts.components.resize(index + 1);
    return facts.components[index];
}

// Tracks which block the current line sits in. "component N {" marks an image component and "comp
// N {" a coding component. Once the first coding block is seen, image-component and default-tile
// fields are no longer read into the header. Grid and tile fields are read from any line, and a
// later line with the same name overwrites an earlier value.
HeaderFacts parseOpjDump(const std::string& text) {
    HeaderFacts facts;
    std::istringstream lines(text);
    std::string line;
    std::smatch m;
    long imageComponent = -1, codingComponent = -1;
    bool inDefaultTile = false;
    while (std::getline(lines, line)) {
        // Fields stand as name=value, a few to a line.
        std::map<std::string, long> values;
        // The value class includes x and the hex letters, so "0x3" reaches number() whole. In
        // "cblkw=2^6" it captures only "2", which is why block sizes are matched separately below.
        static const std::regex assignment("(\\w+)=([0-9xa-fA-F]+)");
        for (std::sregex_iterator it(line.begin(), line.end(), assignment), end; it != end; ++it)
            values[(*it)[1]] = number((*it)[2]);
        auto field = [&](const char* name, long* value) {
            auto found = values.find(name);
            if (found != values.end()) *value = found->second;
        };
        // "comp (\d+)" needs a space after "comp", so "component 0 {" never sets the coding
        // component.
        if (std::regex_search(line, m, pattern("^\\s*component (\\d+) \\{"))) imageComponent = number(m[1]);
        if (std::regex_search(line, m, pattern("^\\s*comp (\\d+) \\{"))) codingComponent = number(m[1]);
        if (line.find("default tile") != std::string::npos) inDefaultTile = true;
        field("x0", &facts.x0);
        field("y0", &facts.y0);
        field("x1", &facts.x1);
        field("y1", &facts.y1);
        field("tx0", &facts.tileX0);
        field("ty0", &facts.tileY0);
        field("tdx", &facts.tileWidth);
        field("tdy", &facts.tileHeight);
        long tw = -1, th = -1;
        field("tw", &tw);
        field("th", &th);
        // The tile count needs tw and th together in that form on one line. "tw=2, th=3" gives 6.
        if (std::regex_search(line, m, pattern("tw=(\\d+), th=(\\d+)"))) facts.tiles = number(m[1]) * number(m[2]);
        // Precision and signedness come only from image component blocks, read before the first
        // coding block.
        if (imageComponent >= 0 && codingComponent < 0) {
            field("prec", &componentAt(facts, imageComponent).precision);
            field("sgnd", &componentAt(facts, imageComponent).isSigned);
        }
        // Bit 2 of csty means SOP and bit 4 means EPH, so csty=6 sets both to 1. Reading stops at
        // the first coding block, so a per-component csty cannot overwrite these.
        if (inDefaultTile && codingComponent < 0) {
            long csty = -1;
            field("csty", &csty);
            if (csty >= 0) {
                facts.sop = (csty & 2) ? 1 : 0;
                facts.eph = (csty & 4) ? 1 : 0;
            }
            field("prg", &facts.progression);
            field("numlayers", &facts.layers);
        }
        if (codingComponent >= 0) {
            ComponentFacts& c = componentAt(facts, codingComponent);
            long resolutions = -1;
            field("numresolutions", &resolutions);
            // Levels are resolutions minus one: numresolutions=6 gives 5.
            if (resolutions >= 0) c.levels = resolutions - 1;
            // Code-block sizes appear as exponents, so cblkw=2^6 gives 64.
            if (std::regex_search(line, m, pattern("cblkw=2\\^(\\d+)"))) c.blockWidth = 1L << number(m[1]);
            if (std::regex_search(line, m, pattern("cblkh=2\\^(\\d+)"))) c.blockHeight = 1L << number(m[1]);
            field("cblksty", &c.blockStyle);
            field("qmfbid", &c.reversible);
            field("numgbits", &c.guardBits);
            // Each "(w,h)" pair on the line is appended in order, one per resolution as the test
            // later asserts. The key is matched spelled as it stands.
            if (line.find("preccintsize") != std::string::npos) {
                std::regex pair("\\((\\d+),(\\d+)\\)");
                for (std::sregex_iterator it(line.begin(), line.end(), pair), end; it != end; ++it)
                    c.precincts.emplace_back(number((*it)[1]), number((*it)[2]));
            }
        }
    }
    return facts;
}

// Each line feeds at most one branch, the first that matches. Coding facts are taken from tile 0
// only. lastComponent names the component whose precinct line may follow, and is -1 otherwise.
HeaderFacts parseJp2codecInfo(const std::string& text) {
    HeaderFacts facts;
    std::istringstream lines(text);
    std::string line;
    std::smatch m;
    long lastComponent = -1;
    while (std::getline(lines, line)) {
        if (std::regex_search(line, m, pattern("^grid: (\\d+) x (\\d+)"))) {
            facts.x1 = number(m[1]);
            facts.y1 = number(m[2]);
        } else if (std::regex_search(line, m, pattern("^image offset: (\\d+) (\\d+)"))) {
            facts.x0 = number(m[1]);
            facts.y0 = number(m[2]);
        } else if (std::regex_search(line, m, pattern("^tile size: (\\d+) x (\\d+)"))) {
            facts.tileWidth = number(m[1]);
            facts.tileHeight = number(m[2]);
        } else if (std::regex_search(line, m, pattern("^tile offset: (\\d+) (\\d+)"))) {
            facts.tileX0 = number(m[1]);
            facts.tileY0 = number(m[2]);
        } else if (std::regex_search(line, m, pattern("^tiles: (\\d+)"))) {
            facts.tiles = number(m[1]);
        } else if (std::regex_search(line, m, pattern("^component (\\d+): \\d+ x \\d+, (\\d+) bits, (\\w+)"))) {
            ComponentFacts& c = componentAt(facts, number(m[1]));
            c.precision = number(m[2]);
            c.isSigned = m[3] == "signed" ? 1 : 0;
        } else if (std::regex_search(line, m, pattern("^tile 0: progression (\\w+), layers (\\d+), SOP (\\w+), EPH (\\w+)"))) {
            // Maps the progression name to its index in the same order opj_dump's prg value is
            // compared against. An unknown name leaves -1.
            const std::string names[] = {"LRCP", "RLCP", "RPCL", "PCRL", "CPRL"};
            for (long i = 0; i < 5; ++i) {
                if (names[i] == m[1]) facts.progression = i;
            }
            facts.layers = number(m[2]);
            facts.sop = m[3] == "yes";
            facts.eph = m[4] == "yes";
        } else if (std::regex_search(line, m, pattern("^tile 0 component (\\d+): levels (\\d+), (\\w+) .*code-blocks (\\d+) x (\\d+), style (\\d+) .*guard bits (\\d+)"))) {
            lastComponent = number(m[1]);
            ComponentFacts& c = componentAt(facts, lastComponent);
            c.levels = number(m[2]);
            c.reversible = m[3] == "reversible" ? 1 : 0;
            c.blockWidth = number(m[4]);
            c.blockHeight = number(m[5]);
            c.blockStyle = number(m[6]);
            c.guardBits = number(m[7]);
        } else if (std::regex_search(line, m, pattern("^tile \\d+ component")) ||
                   std::regex_search(line, m, pattern("^tile [1-9]"))) {
            lastComponent = -1;
        } else if (lastComponent >= 0 && line.find("precincts:") != std::string::npos) {
            std::regex pair("(\\d+)x(\\d+)");
            for (std::sregex_iterator it(line.begin(), line.end(), pair), end; it != end; ++it)
                facts.components[lastComponent].precincts.emplace_back(number((*it)[1]), number((*it)[2]));
            lastComponent = -1;
        }
    }
    return facts;
}

// Only files expected to decode are compared. Both tools must exit with 0.
TEST(ConformanceHeaders, Jp2codecInfoAgreesWithAnIndependentReader) {
    const std::string jp2codec = std::string(CORVANE_BINARY_DIR) + "/bin/jp2codec";
    size_t compared = 0;
    for (const ConformanceCase& c : conformanceCases()) {
        if (c.expect != "decode") continue;
        SCOPED_TRACE(c.file);
        const std::string path = conformanceInput(c.file);
        int status;
        HeaderFacts ours = parseJp2codecInfo(runCommand(jp2codec + " info '" + path + "'", &status));
        ASSERT_EQ(status, 0);
        HeaderFacts theirs = parseOpjDump(runCommand("opj_dump -i '" + path + "' 2>/dev/null", &status));
        ASSERT_EQ(status, 0) << "opj_dump failed";
        // These assertions make sure opj_dump's report was actually parsed, so matching -1 fields
        // cannot pass on their own.
        ASSERT_GT(theirs.x1, 0) << "nothing read from opj_dump";
        ASSERT_GT(theirs.layers, 0);
        ASSERT_FALSE(theirs.components.empty());
        // One precinct pair per resolution, levels + 1 in all. Without this, a parse that missed
        // precinct lines would compare empty lists.
        ASSERT_EQ(theirs.components[0].precincts.size(), size_t(theirs.components[0].levels + 1));

        EXPECT_EQ(ours.x0, theirs.x0);
        EXPECT_EQ(ours.y0, theirs.y0);
        EXPECT_EQ(ours.x1, theirs.x1);
        EXPECT_EQ(ours.y1, theirs.y1);
        EXPECT_EQ(ours.tileX0, theirs.tileX0);
        EXPECT_EQ(ours.tileY0, theirs.tileY0);
        EXPECT_EQ(ours.tileWidth, theirs.tileWidth);
        EXPECT_EQ(ours.tileHeight, theirs.tileHeight);
        EXPECT_EQ(ours.tiles, theirs.tiles);
        EXPECT_EQ(ours.progression, theirs.progression);
        EXPECT_EQ(ours.layers, theirs.layers);
        EXPECT_EQ(ours.sop, theirs.sop);
        EXPECT_EQ(ours.eph, theirs.eph);
        ASSERT_EQ(ours.components.size(), theirs.components.size());
        for (size_t i = 0; i < ours.components.size(); ++i)
            EXPECT_EQ(ours.components[i], theirs.components[i]) << "component " << i;
        ++compared;
    }
    // Guards against a case list with no decodable file passing vacuously.
    EXPECT_GT(compared, 0u);
}

}  // namespace
