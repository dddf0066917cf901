// The windows' jobs without a window: the join, the split and the finishing of app/core, called as
// the windows call them, for app_road_bench.sh to time beside qpdf and mutool.
//
//   app_road_bench join OUTDIR IN...         the join window's run; its output is the one file in OUTDIR
//   app_road_bench split IN OUTDIR N         the split window's "Split every N pages"
//   app_road_bench finish FILE [--aes]       the finishing of FILE (saved over itself): the text
//                                            watermark "CONFIDENTIAL" on every page, AES-128 with --aes
//
// Every run finishes its outputs with nothing asked unless told otherwise (join and split take
// --mark and --aes too). Exit status 0 when the job is done, 1 when it stopped, 2 for bad arguments.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "app/core/JoinJob.h"
#include "app/core/OutputFinishing.h"
#include "app/core/SplitJob.h"
#include "app/wrapper/TPDFLibrary.h"

namespace {

using namespace folivane;

int Usage() {
  std::fputs("usage: app_road_bench join OUTDIR IN... | split IN OUTDIR N | finish FILE  [--mark] [--aes]\n",
             stderr);
  return 2;
}

JobHooks Hooks() {
  JobHooks hooks;
  hooks.message = [](const std::string& Title, const std::string& Text) {
    std::fprintf(stderr, "%s: %s\n", Title.c_str(), Text.c_str());
  };
  return hooks;
}

NamingContext Naming(const std::string& Folder) {
  NamingContext naming;
  naming.savePath = Folder;
  naming.sameNameMode = kSameNameOverwrite;
  naming.defaultOutputFolder = Folder + "/";
  naming.now = [] {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
  };
  return naming;
}

// The finishing bench's settings: a 45-degree text watermark at 30 % opacity, and AES-128 with a
// user and an owner password.
bool Settings(bool Mark, bool Aes, FinishSettings& Finish) {
  SettingsValues& v = Finish.values;
  if (Mark) {
    v.addWatermark = v.textWatermark = true;
    v.watermarkText = "CONFIDENTIAL";
    v.font = {"DejaVu Sans", 18, 0, 1, 0};
    v.opacity = 30;
    v.rotation = 45;
    Finish.leftInches = 1;
    Finish.topInches = 2;
  }
  if (Aes) {
    v.enabledPassword = v.requireOpenPassword = v.requirePermissionPassword = true;
    v.openPassword = v.repeatOpenPassword = "u";
    v.permissionPassword = v.repeatPermissionPassword = "o";
    v.algorithm = kAlgorithmAES128;
  }
  if (const std::string problem = PrepareFinishSettings(Finish); !problem.empty()) {
    std::fprintf(stderr, "%s\n", problem.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args;
  bool mark = false, aes = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--mark") == 0)
      mark = true;
    else if (std::strcmp(argv[i], "--aes") == 0)
      aes = true;
    else
      args.emplace_back(argv[i]);
  }
  if (args.empty()) return Usage();
  const std::string mode = args[0];
  if (mode == "finish") mark = true;
  FinishSettings finish;
  if (!Settings(mark, aes, finish)) return 1;
  TPDFLibrary library;
  JobOutcome outcome = JobOutcome::Stopped;
  if (mode == "join" && args.size() >= 3) {
    std::vector<JoinRow> rows;
    for (size_t i = 2; i < args.size(); ++i) rows.push_back({args[i], {}});
    outcome = RunJoinJob(library, rows, Naming(args[1]), finish, Hooks());
  } else if (mode == "split" && args.size() == 4) {
    SplitRequest request;
    request.source = args[1];
    request.everyPages = std::max(1, std::atoi(args[3].c_str()));
    outcome = RunSplitJob(library, request, Naming(args[2]), finish, Hooks());
  } else if (mode == "finish" && args.size() == 2) {
    const std::string problem = FinishOutputFile(library, args[1], finish, {});
    if (!problem.empty()) std::fprintf(stderr, "%s\n", problem.c_str());
    outcome = problem.empty() ? JobOutcome::Done : JobOutcome::Stopped;
  } else {
    return Usage();
  }
  return outcome == JobOutcome::Done ? 0 : 1;
}
