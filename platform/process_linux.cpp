/*
 * Finds the running executable through /proc, restarts by replacing the process image, and runs
 * work on a pthread with a chosen stack size.
 */
#include "platform/process.h"

#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace orivex::platform {

std::filesystem::path currentExecutablePath() {
  static const std::filesystem::path path = [] {
    std::error_code error;
    std::filesystem::path resolved = std::filesystem::read_symlink("/proc/self/exe", error);
    // A failed lookup is remembered as an empty path too; later calls do not try again.
    return error ? std::filesystem::path() : resolved;
  }();
  return path;
}

std::string restartProcess(const std::filesystem::path& executable, const std::vector<std::string>& arguments) {
  std::vector<std::string> args = arguments;
  // With no arguments given, the executable's path stands in as argv[0].
  if (args.empty()) args.push_back(executable.string());
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  // execv wants pointers to mutable characters, hence the copy in args, which must not change once
  // its pointers are taken.
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  ::execv(executable.c_str(), argv.data());
  return std::strerror(errno);
}

namespace {

void* runWork(void* data) {
  (*static_cast<const std::function<void()>*>(data))();
  return nullptr;
}

}  // namespace

bool runOnThreadWithStack(std::size_t stackBytes, const std::function<void()>& work) {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
  // Fails for a size below the system's minimum, and then no thread is started.
  bool ok = pthread_attr_setstacksize(&attributes, stackBytes) == 0;
  pthread_t thread;
  ok = ok && pthread_create(&thread, &attributes, runWork, const_cast<std::function<void()>*>(&work)) == 0;
  pthread_attr_destroy(&attributes);
  if (!ok) return false;
  // `work` is passed by address, so the caller must stay here until the thread is done with it.
  return pthread_join(thread, nullptr) == 0;
}

}  // namespace orivex::platform
