#pragma once
// Running the crumbleway executable from a test, as tools call it.
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace cwtest {

struct RunResult {
  int code = -1;
  std::string out;
  nlohmann::json last;  // the closing JSON line
};

// A JSON file the game writes or reads (comments allowed, as in its data).
inline nlohmann::json ReadJson(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream text;
  text << in.rdbuf();
  return nlohmann::json::parse(text.str(), nullptr, true, true);
}

// A bounded run: a run that hangs (a FIFO waited on) fails with status 124, not forever.
inline RunResult Crumbleway(const std::string& args) {
  RunResult r;
  std::string cmd = "timeout 600 " + std::string(CW_GAME_EXE) + " " + args + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  char buf[4096];
  while (size_t n = fread(buf, 1, sizeof buf, p)) r.out.append(buf, n);
  int status = pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  size_t end = r.out.find_last_not_of('\n');
  size_t start = r.out.rfind('\n', end);
  std::string line = r.out.substr(start == std::string::npos ? 0 : start + 1, end + 1);
  r.last = nlohmann::json::parse(line, nullptr, false);
  return r;
}

// Each argument passed as it is, spaces and empty ones included.
inline std::string Quoted(const std::vector<std::string>& args) {
  std::string s;
  for (const std::string& a : args) {
    s += " '";
    for (char c : a) s += c == '\'' ? std::string("'\\''") : std::string(1, c);
    s += "'";
  }
  return s;
}

}  // namespace cwtest
