// The font listing on fontconfig: each file once, by real path (Debian
// installs alternatives symlinks beside the real files). The files that cover
// Japanese come first, in fontconfig's sort order for the language ja, then
// the rest in listing order; so a machine with any Japanese font shows
// Japanese titles without a setting. The search runs on the first
// fontlist_next_file; fontconfig is loaded afresh for each enumeration (it
// honours FONTCONFIG_FILE). Its own tables are freed (FcFini) when the last
// enumeration that loaded it closes, never while another one still holds its
// configuration: FcFini then would pull the caches from under it.
#include <fnmatch.h>
#include <fontconfig/fontconfig.h>
#include <stdlib.h>

#include <cstring>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "platform/fontlist.h"

namespace orvane {

struct fontlist {
  FcConfig* config = nullptr;
  bool first = true;
  std::vector<std::string> files;
  size_t next = 0;
};

namespace {

bool isTrueTypeName(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return fnmatch("*.tt*", slash ? slash + 1 : path, FNM_CASEFOLD) == 0;
}

// Appends the files of `set` that pass the name test and were not seen yet.
void take(FcFontSet* set, std::set<std::string>& seen, std::vector<std::string>& files) {
  if (!set) return;
  for (int i = 0; i < set->nfont; ++i) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
    const char* path = reinterpret_cast<const char*>(file);
    if (!isTrueTypeName(path)) continue;
    std::string key = path;
    if (char* real = realpath(path, nullptr)) {
      key = real;
      free(real);
    }
    if (seen.insert(key).second) files.emplace_back(path);
  }
}

// The enumerations holding a configuration, counted so that fontconfig is
// shut down once, after the last of them. Loading and shutting down happen
// under the lock, so that neither runs while the other does.
std::mutex loadedMu;
int loaded = 0;

void search(fontlist* fl) {
  {
    std::lock_guard<std::mutex> lock(loadedMu);
    fl->config = FcInitLoadConfigAndFonts();
    if (!fl->config) return;
    ++loaded;
  }
  std::set<std::string> seen;

  // No FcConfigSubstitute/FcDefaultSubstitute: with them, fonts without
  // Japanese glyphs come in between.
  FcPattern* ja = FcPatternCreate();
  FcPatternAddString(ja, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
  FcResult result;
  FcFontSet* sorted = FcFontSort(fl->config, ja, FcFalse, nullptr, &result);
  FcPatternDestroy(ja);
  if (sorted) {
    FcFontSet covering = {0, 0, nullptr};
    std::vector<FcPattern*> keep;
    for (int i = 0; i < sorted->nfont; ++i) {
      FcLangSet* langs = nullptr;
      if (FcPatternGetLangSet(sorted->fonts[i], FC_LANG, 0, &langs) == FcResultMatch &&
          FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ja")) != FcLangDifferentLang)
        keep.push_back(sorted->fonts[i]);
    }
    covering.nfont = covering.sfont = static_cast<int>(keep.size());
    covering.fonts = keep.data();
    take(&covering, seen, fl->files);
    FcFontSetDestroy(sorted);
  }

  FcPattern* all = FcPatternCreate();
  FcObjectSet* os = FcObjectSetBuild(FC_FILE, nullptr);
  FcFontSet* listed = FcFontList(fl->config, all, os);
  FcObjectSetDestroy(os);
  FcPatternDestroy(all);
  take(listed, seen, fl->files);
  if (listed) FcFontSetDestroy(listed);
}

}  // namespace

int get_fontpath(char* buf) {
  std::lock_guard<std::mutex> lock(loadedMu);
  FcConfig* config = FcInitLoadConfig();
  if (!config) return 0;
  int ok = 0;
  FcStrList* dirs = FcConfigGetFontDirs(config);
  if (FcChar8* dir = dirs ? FcStrListNext(dirs) : nullptr) {
    size_t n = std::strlen(reinterpret_cast<const char*>(dir));
    if (n + 2 <= 260) {
      std::memcpy(buf, dir, n);
      buf[n] = '/';
      buf[n + 1] = '\0';
      ok = 1;
    }
  }
  if (dirs) FcStrListDone(dirs);
  FcConfigDestroy(config);
  if (loaded == 0) FcFini();
  return ok;
}

fontlist* fontlist_open() { return new (std::nothrow) fontlist; }

const char* fontlist_next_file(fontlist* fl) {
  if (!fl) return nullptr;
  if (fl->first) {
    fl->first = false;
    search(fl);
  }
  if (fl->next == fl->files.size()) return nullptr;
  return fl->files[fl->next++].c_str();
}

void fontlist_close(fontlist* fl) {
  if (!fl) return;
  if (fl->config) {
    std::lock_guard<std::mutex> lock(loadedMu);
    FcConfigDestroy(fl->config);
    // The last one frees fontconfig's own tables too (LeakSanitizer reports
    // them otherwise).
    if (--loaded == 0) FcFini();
  }
  delete fl;
}

}  // namespace orvane
