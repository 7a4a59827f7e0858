#pragma once
// Runs a scope of a test under a locale that writes decimal commas, as a desktop in German,
// French or Russian does: the C library's locale (as a toolkit sets it from the desktop's
// language) and the C++ streams' global locale. The test command generates the locales for the
// machine. Where it could not, the locale is made with localedef (package `locales`) into the
// folder CELVANE_TEST_LOCALE_DIR names or into a folder of the test's own and found through
// LOCPATH; the streams then keep the classic locale. Everything is restored when the scope ends.

#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <locale>
#include <optional>
#include <string>

namespace testsupport {

inline constexpr const char* kCommaLocales[] = {"de_DE.UTF-8", "fr_FR.UTF-8", "ru_RU.UTF-8"};

class CommaLocale {
 public:
  explicit CommaLocale(const std::string& name) : savedC_(std::setlocale(LC_ALL, nullptr)) {
    if (const char* path = std::getenv("LOCPATH")) savedLocPath_ = path;
    ::unsetenv("LOCPATH");
    if (std::setlocale(LC_ALL, name.c_str())) {
      finish(name, true);
      return;
    }
    const char* shared = std::getenv("CELVANE_TEST_LOCALE_DIR");
    const std::filesystem::path folder =
        shared ? std::filesystem::path(shared) : ownFolder();
    if (!std::filesystem::exists(folder / name)) {
      std::filesystem::create_directories(folder);
      const std::string command = "localedef -i " + name.substr(0, name.find('.')) + " -f UTF-8 '" +
                                  (folder / name).string() + "' >/dev/null 2>&1";
      // localedef returns 1 for mere warnings about the locale's sources: setlocale tells.
      [[maybe_unused]] const int status = std::system(command.c_str());
    }
    ::setenv("LOCPATH", folder.c_str(), 1);
    if (std::setlocale(LC_ALL, name.c_str())) finish(name, false);
    else problem_ = "cannot set or generate the locale " + name + " (localedef and the package `locales` are needed)";
  }

  ~CommaLocale() {
    std::locale::global(std::locale::classic());
    if (savedLocPath_) ::setenv("LOCPATH", savedLocPath_->c_str(), 1);
    else ::unsetenv("LOCPATH");
    std::setlocale(LC_ALL, savedC_.c_str());
  }

  CommaLocale(const CommaLocale&) = delete;
  CommaLocale& operator=(const CommaLocale&) = delete;

  // Empty when the locale is in force; otherwise why not.
  const std::string& problem() const { return problem_; }

 private:
  // The C++ locale comes from the machine's own locales only: made from a LOCPATH folder, glibc
  // keeps (and never frees) the search path, which the sanitizer build reports as a leak.
  void finish(const std::string& name, bool machineLocale) {
    if (std::localeconv()->decimal_point != std::string(",")) {
      problem_ = name + " does not write decimal commas";
      return;
    }
    if (machineLocale) std::locale::global(std::locale(name));
  }

  // One folder per process, made when first needed and removed when the process ends.
  static const std::filesystem::path& ownFolder() {
    static const struct Folder {
      std::filesystem::path path =
          std::filesystem::temp_directory_path() / ("celvane-locales-" + std::to_string(::getpid()));
      ~Folder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
      }
    } folder;
    return folder.path;
  }

  std::string savedC_;
  std::optional<std::string> savedLocPath_;
  std::string problem_;
};

}  // namespace testsupport
