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

#include "engine/data/DataFile.h"

namespace cw {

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

}  // namespace cw

// Load<T> is completed by the codecs (records and asset references).
#include "engine/data/Codec.h"
