#pragma once
// Assets by path relative to the assets folder, loaded once and shared.
// An asset type is either a record (a struct with a static Describe) or a class
// with `static std::shared_ptr<T> LoadAsset(AssetSource&)`.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>

#include "engine/data/DataError.h"
#include "engine/data/DataFile.h"

namespace cw {

class Component;
template <class T>
class TypeBuilder;
// Completed by engine/data/RecordCodec.h; a record loaded without it fails to compile.
template <class R>
struct RecordLoader;

// Records: plain structs describing their fields with a static Describe.
template <class T>
concept Record = !std::is_base_of_v<Component, T> && requires(TypeBuilder<T>& b) { T::Describe(b); };

class AssetSource {
 public:
  AssetSource(std::string path, std::filesystem::path fullPath) : path_(std::move(path)), full_(std::move(fullPath)) {}
  const std::string& path() const { return path_; }
  const std::filesystem::path& fullPath() const { return full_; }
  std::string ReadBytes() const;  // throws DataError when unreadable
  const DataFile& data();          // parsed on first use; throws DataError
  [[noreturn]] void Fail(std::string_view message) const;

 private:
  std::string path_;
  std::filesystem::path full_;
  std::unique_ptr<DataFile> data_;
};

template <class T>
concept AssetType = requires(AssetSource& s) { T::LoadAsset(s); };

class Assets {
 public:
  static void SetRoot(std::filesystem::path root);
  static const std::filesystem::path& root();
  // Throws DataError naming the file and the place in it.
  template <class T>
  static std::shared_ptr<T> Load(std::string_view path) {
    using B = std::remove_const_t<T>;
    return std::static_pointer_cast<B>(LoadErased(typeid(B), path, [](AssetSource& s) {
      return std::static_pointer_cast<void>(LoadOne<B>(s));
    }));
  }
  template <class T>
  static std::shared_ptr<T> TryLoad(std::string_view path, std::string* error);
  // Drops every cached asset (a new run of the application).
  static void Clear();
  // The path of an already loaded asset, or "" (for messages and watches).
  static std::string PathOf(const void* asset);
  // Turns a data path into a checked relative path: no absolute paths, no "..".
  static std::string Normalize(std::string_view path, std::string* error);

 private:
  template <class T>
  static std::shared_ptr<T> LoadOne(AssetSource& s);
  using Loader = std::function<std::shared_ptr<void>(AssetSource&)>;
  static std::shared_ptr<void> LoadErased(std::type_index type, std::string_view path, const Loader& loader);
};

template <class T>
std::shared_ptr<T> Assets::LoadOne(AssetSource& s) {
  if constexpr (Record<T>) {
    return RecordLoader<T>::Load(s);
  } else {
    static_assert(AssetType<T>, "an asset type needs a static Describe (record) or LoadAsset");
    return T::LoadAsset(s);
  }
}

template <class T>
std::shared_ptr<T> Assets::TryLoad(std::string_view path, std::string* error) {
  try {
    return Load<T>(path);
  } catch (const DataError& e) {
    if (error) *error = e.what();
    return nullptr;
  }
}

}  // namespace cw
