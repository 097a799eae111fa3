/*
 * Opens a decoder session on a file and prints what its properties answer, starting with the
 * image-wide ones. Next comes one line per component, read with -1 passed as the tile. For each
 * tile it then prints the progression, layers and markers, and for each tile and component the
 * wavelet, code-block and guard-bit settings followed by the precinct sizes. A refused precinct
 * read throws CodecFailure, which leaves the lines already printed.
 */
#include "jp2codec/info_command.h"

#include <cstdint>

#include "jp2codec/decoder_session.h"

namespace jp2codec {
namespace {

const char* progressionName(intptr_t order) {
    static const char* const kNames[] = {"LRCP", "RLCP", "RPCL", "PCRL", "CPRL"};
    // Codes 0 to 4 are named in this order; any other value prints as unknown.
    return order >= 0 && order < 5 ? kNames[order] : "unknown";
}

// Bits 0 to 5 are named and joined by commas: style 48 sets bits 4 and 5 and gives
// "predictable-termination,segmentation-symbols", while 0 gives "none". Higher bits get no name
// but still show in the number printed beside the names.
std::string blockStyleNames(intptr_t style) {
    static const char* const kNames[] = {"bypass", "reset", "terminate-each-pass", "vertically-causal",
                                         "predictable-termination", "segmentation-symbols"};
    std::string names;
    for (int bit = 0; bit < 6; ++bit) {
        if (!(style & (intptr_t{1} << bit))) continue;
        if (!names.empty()) names += ',';
        names += kNames[bit];
    }
    return names.empty() ? "none" : names;
}

void printPrecincts(const DecoderSession& decoder, int32_t tile, int32_t component, intptr_t levels,
                    std::ostream& out) {
    out << "  precincts:";
    // N decomposition levels give N + 1 resolutions, so levels 5 prints six sizes, starting from
    // resolution 0.
    for (int32_t r = 0; r <= levels; ++r) {
        uint8_t width = 0, height = 0;
        int32_t status = JP2_Decompress_GetPrecinct(decoder.handle(), &width, &height, tile,
                                                    static_cast<uint16_t>(component), r);
        if (status != JP2_OK) throw CodecFailure("cannot read the precinct size", status);
        // The sizes arrive as uint8_t, which would print as characters; int{} prints them as
        // numbers.
        out << ' ' << int{width} << 'x' << int{height};
    }
    out << '\n';
}

}  // namespace

void printInfo(const std::string& path, std::ostream& out) {
    DecoderSession decoder(path);
    intptr_t components = decoder.property(JP2_Prop_Components);
    intptr_t tiles = decoder.property(JP2_Prop_Tiles);
    out << "file: " << path << '\n'
        << "format: " << (decoder.property(JP2_Prop_IsJP2File) ? "JP2 file" : "raw codestream") << '\n'
        << "grid: " << decoder.property(JP2_Prop_GridWidth) << " x " << decoder.property(JP2_Prop_GridHeight) << '\n'
        << "image offset: " << decoder.property(JP2_Prop_ImageOffsetX) << ' '
        << decoder.property(JP2_Prop_ImageOffsetY) << '\n'
        << "tile size: " << decoder.property(JP2_Prop_TileWidth) << " x " << decoder.property(JP2_Prop_TileHeight)
        << '\n'
        << "tile offset: " << decoder.property(JP2_Prop_TileOffsetX) << ' '
        << decoder.property(JP2_Prop_TileOffsetY) << '\n'
        << "tiles: " << tiles << '\n'
        << "components: " << components << '\n'
        << "colour space: " << (decoder.property(JP2_Prop_ColourSpace) == JP2_ColourSpace_Colour ? "colour" : "grey")
        << '\n'
        << "byte order: "
        << (decoder.property(JP2_Prop_ByteOrder) == JP2_ByteOrder_MostSignificantFirst ? "most" : "least")
        << " significant byte first\n";
    for (int32_t c = 0; c < components; ++c) {
        out << "component " << c << ": " << decoder.property(JP2_Prop_Width, -1, c) << " x "
            << decoder.property(JP2_Prop_Height, -1, c) << ", " << decoder.property(JP2_Prop_BitDepth, -1, c)
            << " bits, " << (decoder.property(JP2_Prop_Signed, -1, c) ? "signed" : "unsigned") << '\n';
    }
    for (int32_t t = 0; t < tiles; ++t) {
        intptr_t markers = decoder.property(JP2_Prop_TileMarkers, t);
        // Bit 0 of the tile's marker property stands for SOP and bit 1 for EPH.
        out << "tile " << t << ": progression " << progressionName(decoder.property(JP2_Prop_Progression, t))
            << ", layers " << decoder.property(JP2_Prop_Layers, t) << ", SOP " << ((markers & 1) ? "yes" : "no")
            << ", EPH " << ((markers & 2) ? "yes" : "no") << '\n';
        for (int32_t c = 0; c < components; ++c) {
            intptr_t levels = decoder.property(JP2_Prop_Levels, t, c);
            intptr_t style = decoder.property(JP2_Prop_BlockStyle, t, c);
            out << "tile " << t << " component " << c << ": levels " << levels << ", "
                << (decoder.property(JP2_Prop_Reversible, t, c) ? "reversible 5/3" : "irreversible 9/7")
                << ", code-blocks " << decoder.property(JP2_Prop_BlockWidth, t, c) << " x "
                << decoder.property(JP2_Prop_BlockHeight, t, c) << ", style " << style << " ("
                << blockStyleNames(style) << "), guard bits " << decoder.property(JP2_Prop_GuardBits, t, c) << '\n';
            printPrecincts(decoder, t, c, levels, out);
        }
    }
}

}  // namespace jp2codec
