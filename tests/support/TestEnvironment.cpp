/*
 * Helpers the tests use to find the fixture, corpus and findings folders, make throwaway folders,
 * run outside programs and read or write whole files. RunCommand starts the program with stdout
 * and stderr both sent into one pipe, reads that pipe to end of file, then waits for the child.
 * HaveTool looks a program up along PATH. A ScratchDir creates its folder when built and deletes
 * it when destroyed, so it must outlive every path taken from it. FolderContents reads each file
 * through ReadFile, so one unreadable file makes it throw.
 */
#include "tests/support/TestEnvironment.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

// Passed to posix_spawnp so the child inherits this process's environment.
extern char** environ;

namespace testenv {

bool UnderCI() {
  const char* ci = std::getenv("CI");
  // Only the exact text "true" counts: "1" or "TRUE" do not.
  return ci != nullptr && std::string(ci) == "true";
}

std::filesystem::path FixtureDir() { return FOLIVANE_FIXTURE_DIR; }
// FOLIVANE_CORPUS_DIR in the environment wins over the folder fixed at configure time, so a clone
// that does not sit beside the shared folder still sweeps the corpus.
std::filesystem::path CorpusDir() {
  const char* fromEnvironment = std::getenv("FOLIVANE_CORPUS_DIR");
  // A variable that is set but empty counts as unset.
  const std::filesystem::path dir =
      fromEnvironment != nullptr && *fromEnvironment != '\0' ? fromEnvironment : FOLIVANE_CORPUS_DIR;
  // Normalising only tidies the text, for example "a/./b/../c" becomes "a/c"; the disk is not
  // consulted.
  return dir.lexically_normal();
}

std::filesystem::path FindingsDir() {
  return (std::filesystem::path(FOLIVANE_SOURCE_DIR) / ".." / "shared" / "fuzz-findings").lexically_normal();
}

ScratchDir::ScratchDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "folivane-test-XXXXXX").string();
  // mkdtemp overwrites the trailing XXXXXX in place, so the buffer must be writable and then holds
  // the created folder's name.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  // The error_code overload keeps the destructor from throwing; a folder that cannot be removed is
  // left behind without notice.
  std::filesystem::remove_all(path_, ignored);
}

CommandResult RunCommand(const std::vector<std::string>& argv) {
  CommandResult result;
  int pipeFds[2];
  // Both pipe ends are close-on-exec; the dup2 copies onto 1 and 2 do not carry that flag, so the
  // child keeps only its stdout and stderr. On failure exitCode stays -1.
  if (argv.empty() || pipe2(pipeFds, O_CLOEXEC) != 0) return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its write end before reading, or read would never see end of file.
  close(pipeFds[1]);
  if (rc != 0) {
    close(pipeFds[0]);
    return result;
  }
  char buffer[65536];
  for (;;) {
    ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
    if (n > 0)
      result.output.append(buffer, static_cast<size_t>(n));
    else if (n == 0 || errno != EINTR)
      break;
  }
  close(pipeFds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A child killed by a signal reports 128 plus the signal number, as shells do: SIGKILL (9) gives
  // 137.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

bool HaveTool(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return false;
  std::string dirs(path);
  size_t start = 0;
  // The <= test also tries the empty piece after a trailing colon: PATH "/usr/bin:" tries
  // "/usr/bin/program" and then "program" relative to the current folder.
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::filesystem::path candidate = std::filesystem::path(dirs.substr(start, end - start)) / program;
    if (access(candidate.c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  // The extra parentheses keep the declaration from being parsed as a function.
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFile(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // An open that failed leaves the stream failed as well, so this one check covers both opening
  // and writing.
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

std::map<std::string, std::string> FolderContents(const std::filesystem::path& folder) {
  std::map<std::string, std::string> contents;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    // Keys look like "sub/a.pdf"; folders get a marker so an empty folder still shows up in a
    // comparison.
    const std::string name = std::filesystem::relative(entry.path(), folder).string();
    contents[name] = entry.is_directory() ? "(folder)" : ReadFile(entry.path());
  }
  return contents;
}

}  // namespace testenv
