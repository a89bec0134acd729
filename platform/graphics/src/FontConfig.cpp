/*
 * Builds fontconfig configurations from the system setup, the program's own configuration file
 * and, when font files are passed, alias rules and the files themselves. The rules are loaded
 * first, then the font set is built, then the files are added as application fonts. The system
 * configuration and the path of the program's file are each worked out once under a once_flag.
 * Configurations are handed out as references that the caller must release with FcConfigDestroy.
 */
#include "FontConfig.h"

#include <dlfcn.h>

#include <filesystem>
#include <mutex>
#include <system_error>

#include "Utf8.h"

namespace norvane::graphics {
namespace {

std::string FindProgramConfiguration() {
  // Installed beside the library's binary, which is beside the program; the program's folder covers a
  // static link.
  std::vector<std::filesystem::path> folders;
  // dladdr reports the binary that holds CreateFontConfig, which is the shared library, or the
  // program itself in a static link.
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&CreateFontConfig), &info) != 0 && info.dli_fname != nullptr) {
    folders.push_back(std::filesystem::path(info.dli_fname).parent_path());
  }
  std::error_code error;
  const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) folders.push_back(program.parent_path());
  for (const auto& folder : folders) {
    const auto candidate = folder / kFontConfigurationName;
    // The overload with an error code does not throw, so a missing candidate just moves the search
    // to the next folder.
    if (std::filesystem::is_regular_file(candidate, error)) return candidate.string();
  }
  return {};
}

// Family names go into XML text in AliasRules; a bare & or < there would make the whole document
// unparsable, losing the aliases of the other files too.
std::string EscapeXml(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// Families stored in the font file; empty when it is no font.
std::vector<std::string> FamiliesInFile(const std::string& path) {
  std::vector<std::string> families;
  int count = 0;
  // Index 0 queries the first face, so in a collection file the families of later faces are not
  // seen.
  FcPattern* pattern = FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(path.c_str()), 0, nullptr, &count);
  if (pattern == nullptr) return families;
  FcChar8* family = nullptr;
  for (int i = 0; FcPatternGetString(pattern, FC_FAMILY, i, &family) == FcResultMatch; ++i) {
    families.emplace_back(reinterpret_cast<const char*>(family));
  }
  FcPatternDestroy(pattern);
  return families;
}

// Rules that send a registered family to the family stored in its file when the two differ.
std::string AliasRules(const std::vector<FontFile>& files) {
  std::string rules;
  for (const FontFile& file : files) {
    const std::string family = ToUtf8(file.family);
    const auto stored = FamiliesInFile(file.path);
    if (family.empty() || stored.empty()) continue;
    bool same = false;
    // A file may store several family names, and a match with one of them, ignoring case, makes
    // the alias needless.
    for (const auto& name : stored)
      same = same || FcStrCmpIgnoreCase(reinterpret_cast<const FcChar8*>(name.c_str()),
                                        reinterpret_cast<const FcChar8*>(family.c_str())) == 0;
    if (same) continue;
    // A file registered as "Body" that stores "Sample Sans" gets a rule under which a request for
    // Body prefers Sample Sans.
    rules += "<alias binding=\"strong\"><family>" + EscapeXml(family) + "</family><prefer><family>" +
             EscapeXml(stored.front()) + "</family></prefer></alias>";
  }
  return rules;
}

}  // namespace

const std::string& ProgramFontConfigurationPath() {
  static std::once_flag once;
  static std::string path;
  std::call_once(once, [] { path = FindProgramConfiguration(); });
  return path;
}

FcConfig* SystemFontConfig() {
  static std::once_flag once;
  static FcConfig* shared = nullptr;
  // A failed attempt is not repeated: shared stays null and later calls return null as well.
  std::call_once(once, [] { shared = CreateFontConfig({}); });
  // The extra reference lets callers destroy what they get without freeing the shared
  // configuration.
  return shared != nullptr ? FcConfigReference(shared) : nullptr;
}

FcConfig* CreateFontConfig(const std::vector<FontFile>& files) {
  FcConfig* config = FcInitLoadConfig();
  if (config == nullptr) return nullptr;
  const std::string& programConfiguration = ProgramFontConfigurationPath();
  if (!programConfiguration.empty()) {
    FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(programConfiguration.c_str()), FcTrue);
  }
  const std::string aliases = AliasRules(files);
  if (!aliases.empty()) {
    const std::string document = "<?xml version=\"1.0\"?><fontconfig>" + aliases + "</fontconfig>";
    FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(document.c_str()), FcTrue);
  }
  // Fontconfig leaves the effect of configuration changes after this call undefined, so the rules
  // have to be loaded by now.
  if (!FcConfigBuildFonts(config)) {
    FcConfigDestroy(config);
    return nullptr;
  }
  for (const FontFile& file : files) {
    FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(file.path.c_str()));
  }
  return config;
}

}  // namespace norvane::graphics
