// The client's files packed into the executable at build time by
// korvex_pack_client: one Brotli-compressed entry per file, sorted by path.
#pragma once

#include <cstddef>

namespace korvex::host {

struct ClientAsset {
    const char* path;  // "/index.html", "/assets/index-abc.js", ...
    const unsigned char* data;
    std::size_t size;          // compressed bytes
    std::size_t originalSize;  // bytes after decompression
};

extern const ClientAsset kClientAssets[];
extern const std::size_t kClientAssetCount;

}  // namespace korvex::host
