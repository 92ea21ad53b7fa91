/*
 * Loads an asset once per type and path, then shares it. LoadErased normalises the path, looks in
 * the cache and otherwise hands the loader an AssetSource, which reads and parses the file when
 * asked. Loads may nest as assets refer to others, and one process-wide Cache holds the state for
 * them all.
 */
#include "engine/data/Assets.h"

#include <map>
#include <set>
#include <unordered_map>

#include "engine/core/SafeFile.h"
#include "engine/data/DataError.h"

namespace cw {

namespace {
struct Cache {
  std::filesystem::path root;
  std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>> assets;
  std::unordered_map<const void*, std::string> paths;
  // Keys whose loaders are still running, so its size is the depth of nesting.
  std::set<std::pair<std::type_index, std::string>> loading;
};
Cache& C() {
  static Cache c;
  return c;
}
}  // namespace

std::string AssetSource::ReadBytes() const {
  std::string bytes;
  if (const std::string error = SafeFile::Read(full_, bytes); !error.empty())
    throw DataError(path_ + ": cannot be read (" + full_.string() + ": " + error + ")");
  return bytes;
}

const DataFile& AssetSource::data() {
  // Parsed on the first call; a read that throws leaves data_ null, so a later call tries again.
  if (!data_) data_ = std::make_unique<DataFile>(path_, ReadBytes());
  return *data_;
}

void AssetSource::Fail(std::string_view message) const { throw DataError(path_ + ": " + std::string(message)); }

void Assets::SetRoot(std::filesystem::path root) { C().root = std::move(root); }
const std::filesystem::path& Assets::root() { return C().root; }

// Both maps go together, as a freed address may be reused by another asset. An asset still held
// elsewhere lives on, but PathOf gives an empty string for it.
void Assets::Clear() {
  C().assets.clear();
  C().paths.clear();
}

std::string Assets::PathOf(const void* asset) {
  auto it = C().paths.find(asset);
  return it == C().paths.end() ? std::string() : it->second;
}

std::string Assets::Normalize(std::string_view raw, std::string* error) {
  std::filesystem::path p(raw);
  if (raw.empty() || p.is_absolute()) {
    if (error) *error = "expected a path relative to the assets folder, got \"" + std::string(raw) + "\"";
    return {};
  }
  // Leaves ".." only where the path climbs out: "a/../b" becomes "b", while "a/../../b" becomes
  // "../b" and is refused. Different spellings also get one cache key.
  p = p.lexically_normal();
  for (auto& part : p)
    if (part == "..") {
      if (error) *error = "expected a path inside the assets folder, got \"" + std::string(raw) + "\"";
      return {};
    }
  return p.generic_string();
}

std::shared_ptr<void> Assets::LoadErased(std::type_index type, std::string_view rawPath, const Loader& loader) {
  std::string error;
  std::string path = Normalize(rawPath, &error);
  if (path.empty()) throw DataError(error);
  auto key = std::make_pair(type, path);
  Cache& c = C();
  if (auto it = c.assets.find(key); it != c.assets.end()) return it->second;
  if (c.loading.count(key)) throw DataError(path + ": refers to itself through its own references");
  // Each asset loads the ones it refers to before it is done: bound that recursion.
  constexpr size_t kMaxChain = 32;
  if (c.loading.size() >= kMaxChain)
    throw DataError(path + ": expected assets referring to one another at most " + std::to_string(kMaxChain) +
                    " deep, got a longer chain");
  c.loading.insert(key);
  try {
    AssetSource src(path, c.root / path);
    std::shared_ptr<void> asset = loader(src);
    c.loading.erase(key);
    if (!asset) throw DataError(path + ": could not be loaded");
    c.assets[key] = asset;
    c.paths[asset.get()] = path;
    return asset;
  } catch (...) {
    // Without this, a retry after a failure would be reported as a reference to itself.
    c.loading.erase(key);
    throw;
  }
}

}  // namespace cw
