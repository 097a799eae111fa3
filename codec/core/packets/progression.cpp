/*
 * Walks the packets of a tile in a progression order inside a window of components, resolutions
 * and layers, giving one PacketAddress per progressionNext call. progressionOpen sets up the
 * cursor in tile->cursor. The layer- and resolution-major orders then run four nested counters.
 * The position-driven orders first list every precinct of the window with its start on the tile's
 * grid and sort that list, then give each precinct all of the window's layers in turn.
 * progressionClose releases the list; progressionOpen calls it itself before opening.
 */
#include "core/packets/progression.h"

#include <algorithm>
#include <tuple>

namespace corvane {
namespace {

uint32_t precinctCount(const Tile* tile, uint32_t component, uint32_t resolution) {
    const TileComponent* tc = &tile->components[component];
    // A resolution past the component's levels, or a component without resolutions, has no
    // precincts, so windows may reach past a component's levels.
    if (resolution > tc->levels || !tc->resolutions) return 0;
    const Resolution* r = &tc->resolutions[resolution];
    return r->precinctsAcross * r->precinctsDown;
}

// Where a precinct is first met when the tile's reference grid is walked row by
// row: its top-left corner, or the tile's edge for a precinct that starts before it.
void precinctStart(const Tile* tile, uint32_t component, uint32_t resolution, uint32_t index, PrecinctVisit* visit) {
    const TileComponent* tc = &tile->components[component];
    const Precinct* precinct = &tc->resolutions[resolution].precincts[index];
    // A precinct origin at resolution r is scaled by 2^(levels - r). Example: levels 3, r 1, px0
    // 16 gives x 64. A start before the tile's origin is moved to it, and values past 32 bits are
    // capped.
    uint32_t levelsAbove = tc->levels - resolution;
    uint64_t x = uint64_t{precinct->px0} << levelsAbove;
    uint64_t y = uint64_t{precinct->py0} << levelsAbove;
    visit->component = component;
    visit->resolution = resolution;
    visit->precinct = index;
    visit->x = x > tile->tx0 ? static_cast<uint32_t>(x > UINT32_MAX ? UINT32_MAX : x) : tile->tx0;
    visit->y = y > tile->ty0 ? static_cast<uint32_t>(y > UINT32_MAX ? UINT32_MAX : y) : tile->ty0;
}

bool visitsBefore(uint32_t order, const PrecinctVisit& a, const PrecinctVisit& b) {
    // Each order compares a key tuple lexicographically; any order other than RPCL or PCRL sorts
    // as CPRL.
    auto key = [order](const PrecinctVisit& v) {
        switch (order) {
            case kProgressionRpcl:
                return std::make_tuple(v.resolution, v.y, v.x, v.component, 0u);
            case kProgressionPcrl:
                return std::make_tuple(v.y, v.x, v.component, v.resolution, 0u);
            default:  // CPRL
                return std::make_tuple(v.component, v.y, v.x, v.resolution, 0u);
        }
    };
    return key(a) < key(b);
}

int listVisits(const MemoryCallbacks* memory, Tile* tile) {
    ProgressionCursor* cursor = &tile->cursor;
    uint64_t count = 0;
    for (uint32_t c = cursor->componentStart; c < cursor->componentEnd; ++c)
        for (uint32_t r = cursor->resolutionStart; r < cursor->resolutionEnd; ++r) count += precinctCount(tile, c, r);
    cursor->visitCount = count;
    if (count == 0) return JP2_OK;
    int status = allocateBlock(memory, count * sizeof(PrecinctVisit), &cursor->visitBlock);
    if (status != JP2_OK) return status;
    cursor->visits = reinterpret_cast<PrecinctVisit*>(cursor->visitBlock.data);
    uint64_t next = 0;
    for (uint32_t c = cursor->componentStart; c < cursor->componentEnd; ++c) {
        for (uint32_t r = cursor->resolutionStart; r < cursor->resolutionEnd; ++r) {
            uint32_t precincts = precinctCount(tile, c, r);
            for (uint32_t p = 0; p < precincts; ++p) precinctStart(tile, c, r, p, &cursor->visits[next++]);
        }
    }
    uint32_t order = cursor->order;
    // Sorting turns the walk into a single index; the order depends only on the key, so precincts
    // with equal keys may come in either order.
    std::sort(cursor->visits, cursor->visits + count,
                     [order](const PrecinctVisit& a, const PrecinctVisit& b) { return visitsBefore(order, a, b); });
    return JP2_OK;
}

// Layer- and resolution-major orders: four nested counters, the innermost the precinct.
int nextInNestedOrder(Tile* tile, PacketAddress* packet) {
    ProgressionCursor* cursor = &tile->cursor;
    // RLCP runs resolution outermost, then layer; any other order below RPCL runs layer, then
    // resolution. Component and precinct are innermost in both.
    bool resolutionFirst = cursor->order == kProgressionRlcp;
    uint32_t outerStart = resolutionFirst ? cursor->resolutionStart : 0;
    uint32_t outerEnd = resolutionFirst ? cursor->resolutionEnd : cursor->layerEnd;
    uint32_t secondStart = resolutionFirst ? 0 : cursor->resolutionStart;
    uint32_t secondEnd = resolutionFirst ? cursor->layerEnd : cursor->resolutionEnd;
    uint32_t* d = cursor->counters;
    // The first call only sets the counters; later calls step the precinct counter first, and the
    // loop carries overflows outward.
    if (!cursor->started) {
        d[0] = outerStart;
        d[1] = secondStart;
        d[2] = cursor->componentStart;
        d[3] = 0;
        cursor->started = 1;
    } else {
        ++d[3];
    }
    for (;;) {
        if (d[0] >= outerEnd) return 0;
        if (d[1] >= secondEnd) {
            d[1] = secondStart;
            ++d[0];
            continue;
        }
        if (d[2] >= cursor->componentEnd) {
            d[2] = cursor->componentStart;
            ++d[1];
            continue;
        }
        uint32_t resolution = resolutionFirst ? d[0] : d[1];
        // Resolutions with no precincts for a component are skipped by carrying. Example LRCP with
        // 2 layers, 1 component, 1 resolution of 2 precincts: (l0,p0), (l0,p1), (l1,p0), (l1,p1),
        // then 0.
        if (d[3] >= precinctCount(tile, d[2], resolution)) {
            d[3] = 0;
            ++d[2];
            continue;
        }
        *packet = PacketAddress{d[2], resolution, d[3], resolutionFirst ? d[1] : d[0]};
        return 1;
    }
}

// Position-driven orders: every listed precinct, all layers of the window at each.
int nextInVisitOrder(Tile* tile, PacketAddress* packet) {
    ProgressionCursor* cursor = &tile->cursor;
    uint32_t* d = cursor->counters;
    if (!cursor->started) {
        d[0] = 0;
        d[1] = 0;
        cursor->started = 1;
    } else {
        ++d[1];
    }
    for (;;) {
        if (d[0] >= cursor->visitCount) return 0;
        // Each visited precinct gets layers 0..layerEnd-1 before the next visit.
        if (d[1] >= cursor->layerEnd) {
            d[1] = 0;
            ++d[0];
            continue;
        }
        const PrecinctVisit* visit = &cursor->visits[d[0]];
        *packet = PacketAddress{visit->component, visit->resolution, visit->precinct, d[1]};
        return 1;
    }
}

}  // namespace

int progressionOpen(const ImageGeometry* geometry, const MemoryCallbacks* memory, Tile* tile,
                    const ProgressionWindow* window) {
    // Opening first closes any previous window, so its visit list is released.
    int status = progressionClose(memory, tile);
    if (status != 0) return status;
    ProgressionCursor* cursor = &tile->cursor;
    cursor->order = window->order;
    cursor->componentStart = window->componentStart;
    // Component and layer ends are clamped to the image and the tile; the resolution end is left
    // as given, since precinctCount returns 0 past a component's levels.
    cursor->componentEnd = std::min(window->componentEnd, geometry->csiz);
    cursor->layerEnd = std::min<uint32_t>(window->layerEnd, tile->layers);
    cursor->resolutionStart = window->resolutionStart;
    cursor->resolutionEnd = window->resolutionEnd;
    cursor->active = 1;
    cursor->started = 0;
    if (cursor->order > kProgressionCprl) {
        cursor->componentEnd = cursor->componentStart;  // an unknown order reads nothing
        return JP2_OK;
    }
    if (cursor->order >= kProgressionRpcl) return listVisits(memory, tile);
    return JP2_OK;
}

int progressionNext(Tile* tile, PacketAddress* packet) {
    ProgressionCursor* cursor = &tile->cursor;
    // A closed cursor or an empty component range yields no packets.
    if (!cursor->active || cursor->componentStart >= cursor->componentEnd) return 0;
    return cursor->order >= kProgressionRpcl ? nextInVisitOrder(tile, packet) : nextInNestedOrder(tile, packet);
}

int progressionClose(const MemoryCallbacks* memory, Tile* tile) {
    ProgressionCursor* cursor = &tile->cursor;
    cursor->active = 0;
    cursor->visits = nullptr;
    cursor->visitCount = 0;
    // Without an allocated list (nested orders, an empty list, or an earlier close) there is
    // nothing to release, so closing again only resets the fields.
    if (!cursor->visitBlock.raw) return JP2_OK;
    return releaseBlock(memory, &cursor->visitBlock);
}

}  // namespace corvane
