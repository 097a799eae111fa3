/*
 * Walks a tile's code-blocks one call at a time, keeping its position in the walk's fields.
 */
#include "entropy/tile_blocks.h"

namespace corvane {

// Each loop pass checks one level, outermost first. An exhausted level advances the level above it
// and restarts at zero, which passes over empty precincts, bands or resolutions. Once every
// component is done, each further call returns null.
CodeBlock* nextTileBlock(TileBlockWalk* walk) {
    while (walk->component < walk->componentCount) {
        const TileComponent* component = &walk->tile->components[walk->component];
        if (walk->resolution > component->levels) {
            ++walk->component;
            walk->resolution = 0;
            continue;
        }
        const Resolution* resolution = &component->resolutions[walk->resolution];
        if (walk->precinct >= uint64_t{resolution->precinctsAcross} * resolution->precinctsDown) {
            ++walk->resolution;
            walk->precinct = 0;
            continue;
        }
        const Precinct* precinct = &resolution->precincts[walk->precinct];
        if (walk->band >= resolution->bandCount) {
            ++walk->precinct;
            walk->band = 0;
            continue;
        }
        PrecinctBand* part = &precinct->bands[walk->band];
        if (walk->block >= uint64_t{part->blocksAcross} * part->blocksDown) {
            ++walk->band;
            walk->block = 0;
            continue;
        }
        // The post-increment leaves the other fields on the returned block's position, while the
        // next call resumes after it.
        return &part->codeBlocks[walk->block++];
    }
    return nullptr;
}

}  // namespace corvane
