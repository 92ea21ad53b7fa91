/*
 * Draws level records from a seed, proves each by having it played, and writes the proven ones to
 * the output folder. Run copies the assets into a temporary folder whose catalogue holds a single
 * entry, then overwrites that entry with a fresh draw for each attempt and hands the copy to
 * ValidateLevel. Draw depends on nothing but index, count and seed, so the seed in a rejection
 * message brings the same record back for the same count. The records of later levels depend on
 * how many draws the earlier ones took, because they share one running seed.
 */
#include "app/LevelGenerator.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/Validator.h"
#include "engine/Engine.h"

namespace cw {

namespace {

using OrderedJson = nlohmann::ordered_json;

// The generator's own draws: the same numbers from the same seed on every machine.
class Draws {
 public:
  explicit Draws(uint64_t seed) : state_(seed) {}
  // The state alone fixes what follows, so adding, removing or reordering a draw changes
  // everything drawn after it.
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // Both ends are included: Int(0, 2) gives 0, 1 or 2. hi must not be below lo, since hi = lo - 1
  // would make the modulus zero.
  int Int(int lo, int hi) { return lo + static_cast<int>(Next() % static_cast<uint64_t>(hi - lo + 1)); }
  // The top 53 bits, as many as a double holds exactly, become a fraction from 0 up to but not
  // including 1.
  double Real(double lo, double hi) { return lo + (hi - lo) * static_cast<double>(Next() >> 11) * 0x1.0p-53; }

 private:
  uint64_t state_;
};

const char* const kLocations[] = {"zones/meadow.json", "zones/lake.json", "zones/canyon.json", "zones/snowfield.json"};
const char* const kSimple = "templates/tile_simple.json";

std::string Tile(const std::string& kind) { return "templates/tile_" + kind + ".json"; }

// Writes `text` as DIR/name through a new file of its own there, renamed over the old one: a
// link planted under that name is replaced, never written through.
bool WriteInside(int dir, const std::string& name, const std::string& text, std::string& error) {
  const std::string temp = "." + name + ".part";
  // Clears what an interrupted run may have left, as O_EXCL below refuses a name that exists. The
  // result is ignored because openat reports whatever is still in the way.
  unlinkat(dir, temp.c_str(), 0);
  const int fd = openat(dir, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = "cannot write " + name + ": " + std::strerror(errno);
    return false;
  }
  size_t done = 0;
  // write may take only part of the text, so the loop goes on from done. An interrupted call is
  // repeated; any other failure leaves done short, which ok then catches.
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  // Flushed before the rename, so that the final name is not given to contents that have yet to
  // reach the disk.
  const bool ok = done == text.size() && fsync(fd) == 0;
  close(fd);
  if (!ok || renameat(dir, temp.c_str(), dir, name.c_str()) != 0) {
    error = "cannot write " + name + ": " + std::strerror(errno);
    unlinkat(dir, temp.c_str(), 0);
    return false;
  }
  return true;
}

// A copy of the assets whose catalogue is the one level being proven.
bool ProvingAssets(const std::filesystem::path& from, std::filesystem::path& to, std::string& error) {
  std::string pattern = (std::filesystem::temp_directory_path() / "crumbleway-generate-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    error = std::string("cannot make a temporary folder: ") + std::strerror(errno);
    return false;
  }
  // Set before the steps that can still fail, so that Run can remove the folder after a failed
  // copy as well.
  to = pattern;
  std::error_code ec;
  std::filesystem::copy(from, to / "assets", std::filesystem::copy_options::recursive, ec);
  if (ec) {
    error = "cannot copy " + from.string() + ": " + ec.message();
    return false;
  }
  const std::filesystem::path scene = to / "assets/scenes/level.json";
  std::ifstream in(scene);
  std::stringstream text;
  text << in.rdbuf();
  // Parsed without exceptions and with comments allowed. Malformed text gives a discarded value,
  // which is no object and so ends in the error below.
  OrderedJson j = OrderedJson::parse(text.str(), nullptr, false, true);
  bool found = false;
  if (j.is_object() && j["objects"].is_array())
    for (OrderedJson& o : j["objects"])
      if (o.is_object() && o.contains("components"))
        for (OrderedJson& c : o["components"])
          if (c.is_object() && c.value("type", "") == "LevelManager") {
            // With one entry, Run can validate index 0 each time. Run writes the file named here
            // before each attempt.
            c["levels"] = OrderedJson::array({"levels/proving.json"});
            found = true;
          }
  if (!found) {
    error = scene.string() + ": no LevelManager with its levels to prove a level with";
    return false;
  }
  std::ofstream(scene) << j.dump(1);
  return true;
}

}  // namespace

const std::vector<std::string>& LevelGenerator::KindOrder() {
  static const std::vector<std::string> kinds{"conveyor", "chess", "dance", "trampoline", "reel", "rotor", "train"};
  return kinds;
}

// Spreads the kinds over span by whole-number division. A count of 30 gives a span of 12 and the
// positions 0, 1, 3, 5, 6, 8 and 10. A count of 3 gives 0, 0, 0, 1, 1, 2, 2, where the repeats
// stay at -1.
std::vector<int> LevelGenerator::Introductions(int count) {
  const int kinds = static_cast<int>(KindOrder().size());
  // The first stretch of the run brings the kinds in, the rest mixes them.
  const int span = count <= kinds ? count : std::max(kinds, static_cast<int>(std::lround(count * 0.4)));
  std::vector<int> at(static_cast<size_t>(kinds), -1);
  int used = -1;
  for (int k = 0; k < kinds; ++k) {
    const int pos = k * span / kinds;
    if (pos == used) continue;  // a short run leaves some kinds out
    at[static_cast<size_t>(k)] = used = pos;
  }
  return at;
}

nlohmann::json LevelGenerator::Draw(int index, int count, uint32_t seed) {
  // An index under 2^20 stays clear of the shifted seed's bits, so different pairs of seed and
  // index start from different states.
  Draws r((static_cast<uint64_t>(seed) << 20) ^ static_cast<uint64_t>(index));
  // The same climb however many are drawn: a short run stays among the easier levels.
  const double rise = std::min(1.0, static_cast<double>(index) / kRampLevels);
  // Every fourth level a breather after the harder ones.
  const double d = index % 4 == 3 ? rise * 0.55 : rise;
  const std::vector<std::string>& kinds = KindOrder();
  const std::vector<int> intro = Introductions(count);
  std::string introduced;
  std::vector<std::string> known;
  for (size_t k = 0; k < kinds.size(); ++k) {
    // The first kind always lands on index 0, so each later index has at least one known kind to
    // draw from.
    if (intro[k] == index) introduced = kinds[k];
    if (intro[k] >= 0 && intro[k] < index) known.push_back(kinds[k]);
  }

  // From 6 to 8 tiles at d = 0, from 20 to 22 at d = 1.
  const int length = 6 + static_cast<int>(std::lround(14 * d)) + r.Int(0, 2);
  std::vector<std::string> specials;
  if (!introduced.empty()) {
    specials.assign(d < 0.4 ? 1 : 2, introduced);
  } else if (!known.empty()) {
    std::vector<std::string> pick = known;
    for (size_t i = pick.size(); i > 1; --i) std::swap(pick[i - 1], pick[static_cast<size_t>(r.Int(0, static_cast<int>(i) - 1))]);
    pick.resize(std::min(pick.size(), static_cast<size_t>(1 + std::lround(3 * d))));
    // At least one tile for each picked kind, otherwise at most a third of the road. At d = 1 and
    // length 20, the 6 or 7 asked for are capped at 20 / 3 = 6. The cap also ensures that the
    // placing below finds room for them all.
    const int n = std::clamp(1 + static_cast<int>(std::lround(5 * d)) + r.Int(0, 1), static_cast<int>(pick.size()),
                             std::max(static_cast<int>(pick.size()), length / 3));
    specials = pick;
    while (static_cast<int>(specials.size()) < n) specials.push_back(pick[static_cast<size_t>(r.Int(0, static_cast<int>(pick.size()) - 1))]);
    for (size_t i = specials.size(); i > 1; --i)
      std::swap(specials[i - 1], specials[static_cast<size_t>(r.Int(0, static_cast<int>(i) - 1))]);
  }
  // Special tiles between plain ones, never side by side, the first and last tile plain.
  std::vector<std::string> tiles(static_cast<size_t>(length), kSimple);
  std::vector<int> slots;
  for (int i = 1; i + 1 < length; ++i) slots.push_back(i);
  for (size_t i = slots.size(); i > 1; --i) std::swap(slots[i - 1], slots[static_cast<size_t>(r.Int(0, static_cast<int>(i) - 1))]);
  size_t placed = 0;
  for (int s : slots) {
    if (placed == specials.size()) break;
    const auto at = static_cast<size_t>(s);
    // A slot beside a special is passed over for good. With 6 tiles, slots 1 to 4 are open; taking
    // 2 first rules out 1 and 3 but leaves 4, so two specials still fit.
    if (tiles[at - 1] != kSimple || tiles[at + 1] != kSimple) continue;
    tiles[at] = Tile(specials[placed++]);
  }
  const int plain = static_cast<int>(std::count(tiles.begin(), tiles.end(), kSimple));
  // Six tiles with one special at d = 0 leave 5 plain ones: 5 * 0.45 = 2.25 gives 2 cars, and 2 *
  // 0.45 = 0.9 gives 1 human.
  const int cars = std::clamp(static_cast<int>(std::lround(plain * (0.45 + 0.2 * d))), 2, 11);
  const int humans = std::clamp(static_cast<int>(std::lround(cars * (0.45 + 0.2 * d))), 1, cars);
  // Heavier cars more often as the levels go on.
  const char* const carKinds[] = {"templates/car_compact.json", "templates/car_sedan.json",
                                  "templates/car_pickup.json", "templates/car_van.json"};
  std::vector<std::string> carList;
  for (int i = 0; i < cars; ++i) {
    const double heavy = 0.15 + 0.3 * d;
    const double u = r.Real(0, 1);
    carList.push_back(carKinds[u < heavy ? 2 + r.Int(0, 1) : r.Int(0, 1)]);
  }
  const double pace = std::round((0.30 + 0.15 * d + r.Real(0, 0.02)) * 100) / 100;
  OrderedJson rec;
  rec["humanCount"] = humans;
  rec["breakSpeed"] = pace;
  rec["cars"] = carList;
  rec["tiles"] = tiles;
  rec["location"] = kLocations[index % 4];
  // Going through text turns the ordered record into a plain json, which sorts its keys by name.
  return nlohmann::json::parse(rec.dump());
}

int LevelGenerator::Run(const AppOptions& options, int maxFrames, const char* argv0) {
  const auto started = std::chrono::steady_clock::now();
  // The folder named on the command line is made if missing; a link there is not followed.
  std::error_code ec;
  const std::filesystem::path out(options.outDir);
  if (std::filesystem::is_symlink(out, ec)) {
    std::fprintf(stderr, "crumbleway: --out %s is a symbolic link; name the folder itself\n", options.outDir.c_str());
    return 2;
  }
  std::filesystem::create_directories(out, ec);
  // O_NOFOLLOW repeats the link check at the moment of opening. WriteInside then works on this
  // descriptor, so a later change of the path does not redirect the files.
  const int dir = open(options.outDir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dir < 0) {
    std::fprintf(stderr, "crumbleway: --out %s: not a folder that can be written (%s)\n", options.outDir.c_str(),
                 std::strerror(errno));
    return 2;
  }
  std::string error;
  std::filesystem::path work;
  const std::filesystem::path assets =
      options.assetsDir.empty() ? FindAssetsDir(argv0) : std::filesystem::path(options.assetsDir);
  const bool ready = ProvingAssets(assets, work, error);
  // Every return from here on goes through this, or the descriptor and the temporary copy would be
  // left behind.
  auto finish = [&](int code) {
    close(dir);
    if (!work.empty()) std::filesystem::remove_all(work, ec);
    return code;
  };
  if (!ready) {
    std::fprintf(stderr, "crumbleway: %s\n", error.c_str());
    return finish(1);
  }
  // Proved as the validator plays the catalogue: its own seed and frame time, not the drawing seed.
  AppOptions prove;
  prove.assetsDir = (work / "assets").string();
  prove.frameTime = options.frameTime;
  prove.frameTimeSet = options.frameTimeSet;

  std::vector<LevelReport> rows;
  uint32_t seed = options.seed;
  int draws = 0;
  for (int i = 0; i < options.generate; ++i) {
    bool proven = false;
    // The seed steps on after a success too: if level 1 passes on its third draw from seed 100,
    // level 2 starts at 103.
    for (int attempt = 0; attempt < kDrawsPerLevel && !proven; ++attempt, ++seed) {
      ++draws;
      const nlohmann::json rec = Draw(i, options.generate, seed);
      const std::string text = rec.dump(2) + "\n";
      std::ofstream(work / "assets/levels/proving.json") << text;
      // By day and by night (the progress counter's parity), as it may stand in a catalogue.
      LevelReport row;
      std::string why;
      // The second pass is played only if the first found nothing wrong; the row kept for the
      // table is the first one's.
      for (int stored = 0; stored < 2 && why.empty(); ++stored) {
        LevelReport r;
        int entries = 0;
        if (!ValidateLevel(prove, 0, maxFrames, {}, argv0, r, entries, error, {stored, false})) {
          std::fprintf(stderr, "crumbleway: %s\n", error.c_str());
          return finish(1);
        }
        if (!r.won) why = "not won by the autopilot";
        else if (!r.caught) why = "not lost by idling";
        else if (r.humans != rec["humanCount"].get<int>() || r.rescued < r.humans) why = "not every human rescued";
        else if (!r.margin || *r.margin < kProofMargin) why = "too close to the collapse";
        if (stored == 0) row = r;
      }
      if (!why.empty()) {
        std::fprintf(stderr, "generate: level %d drawn from seed %u: %s; drawn again\n", i + 1, seed, why.c_str());
        continue;
      }
      char name[32];
      std::snprintf(name, sizeof name, "level%03d.json", i + 1);
      // Written as soon as it is proven, so the files already there stay when a later level fails.
      if (!WriteInside(dir, name, text, error)) {
        std::fprintf(stderr, "crumbleway: --out %s: %s\n", options.outDir.c_str(), error.c_str());
        return finish(1);
      }
      row.level = i + 1;
      rows.push_back(row);
      proven = true;
    }
    if (!proven) {
      std::fprintf(stderr, "crumbleway: level %d: no draw of %d was proven\n", i + 1, kDrawsPerLevel);
      return finish(1);
    }
  }
  PrintReportTable(rows);
  std::printf("generate: %d level%s written to %s from %d draws in %.1f s\n", options.generate,
              options.generate == 1 ? "" : "s", options.outDir.c_str(), draws,
              std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
  return finish(0);
}

}  // namespace cw
