/*
 * Reads and writes the host's own formats as whole files in memory, choosing the decoder or
 * encoder by extension. A PGX read gathers numbered sibling files, each decoded as a one-plane
 * document, and copies their planes into one document. Writing encodes every file first and stages
 * it through PendingFiles, which writes temporaries and renames them only at commit, removing
 * whatever is still pending when it is destroyed.
 */
#include "image_files.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "plugin_reading.h"

namespace plughost {
namespace {

std::vector<uint8_t> readWholeFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw ImageFormatError("cannot read " + path);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// For stem "out" and plane 2 this gives "out_2.pgx".
std::string pgxPlanePath(const std::string& stem, std::size_t plane) {
    return stem + "_" + std::to_string(plane) + ".pgx";
}

// Files written under temporary names, renamed into place once all are
// whole, and removed if that never happens.
class PendingFiles {
public:
    // After commit the list is empty, so only temporaries of an unfinished write are removed.
    ~PendingFiles() {
        for (const auto& [temporary, final] : files_) std::remove(temporary.c_str());
    }

    void add(const std::string& path, const std::vector<uint8_t>& bytes) {
        // The process ID keeps temporaries of concurrent runs apart, e.g. out.png.part4242.
        std::string temporary = path + ".part" + std::to_string(::getpid());
        // Recorded before writing, so a temporary whose write fails is still removed.
        files_.emplace_back(temporary, path);
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Closing before the check makes a failed flush count as a failed write.
        file.close();
        if (!file) throw ImageFormatError("cannot write " + path);
    }

    void commit() {
        for (const auto& [temporary, final] : files_) {
            if (std::rename(temporary.c_str(), final.c_str()) != 0) throw ImageFormatError("cannot write " + final);
        }
        // Cleared only after every rename, so a throw leaves the destructor to remove the rest.
        files_.clear();
    }

private:
    std::vector<std::pair<std::string, std::string>> files_;
};

}  // namespace

bool isHostFormat(const std::string& extension) {
    return extension == "png" || extension == "pnm" || extension == "pgm" || extension == "ppm" || extension == "pgx";
}

Document readImageFile(const std::string& path) {
    std::string extension = extensionOf(path);
    if (extension == "png") return readPng(readWholeFile(path));
    if (extension == "pnm" || extension == "pgm" || extension == "ppm") return readPnm(readWholeFile(path));
    if (extension != "pgx") throw ImageFormatError("the host has no reader for ." + extension + " files");

    std::vector<Document> planes;
    planes.push_back(readPgx(readWholeFile(path)));
    // Drops ".pgx"; only a stem ending in "_0" triggers probing from plane 1 up to the first
    // missing file, so a gap ends the set.
    std::string stem = path.substr(0, path.size() - 4);
    if (stem.size() > 2 && stem.compare(stem.size() - 2, 2, "_0") == 0) {
        stem.resize(stem.size() - 2);
        for (std::size_t plane = 1; std::filesystem::exists(pgxPlanePath(stem, plane)); ++plane) {
            planes.push_back(readPgx(readWholeFile(pgxPlanePath(stem, plane))));
            const Document& first = planes.front();
            const Document& added = planes.back();
            if (added.width() != first.width() || added.height() != first.height() ||
                added.sourceMaximum() != first.sourceMaximum()) {
                throw ImageFormatError(pgxPlanePath(stem, plane) + " differs in size or depth from " + path);
            }
        }
    }
    const Document& first = planes.front();
    ColourModel colour = planes.size() >= 3 ? ColourModel::Rgb : ColourModel::Grey;
    // The combined document takes its depth and maximum from the first plane.
    Document document(first.width(), first.height(), colour, first.bitsPerSample(), planes.size(), first.sourceMaximum());
    for (std::size_t plane = 0; plane < planes.size(); ++plane) {
        // Each source document holds a single plane of rowBytes * height bytes, copied whole.
        std::copy(planes[plane].plane(0), planes[plane].plane(0) + first.rowBytes() * first.height(),
                  document.plane(plane));
    }
    return document;
}

void writeImageFile(const Document& document, const std::string& path, const Warn& warn) {
    std::string extension = extensionOf(path);
    PendingFiles pending;
    if (extension == "png") {
        pending.add(path, writePng(document, warn));
    } else if (extension == "pnm" || extension == "pgm" || extension == "ppm") {
        pending.add(path, writePnm(document, warn));
    } else if (extension == "pgx") {
        // out.pgx gives stem "out", written as out_0.pgx, out_1.pgx and so on.
        std::string stem = path.substr(0, path.size() - 4);
        for (std::size_t plane = 0; plane < document.planeCount(); ++plane) {
            pending.add(pgxPlanePath(stem, plane), writePgxPlane(document, plane));
        }
    } else {
        throw ImageFormatError("the host has no writer for ." + extension + " files");
    }
    // Reached only once every file is encoded and written; an encoder throw leaves the temporaries
    // to the destructor.
    pending.commit();
}

}  // namespace plughost
