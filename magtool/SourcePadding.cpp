/*
 * Pads a source by walking its raw text and its decoded lines in step, copying the original bytes
 * and appending only what the padding added.
 */
#include "magtool/SourcePadding.h"

#include <algorithm>

#include "magtool/ArticlePadding.h"
#include "magtool/SourceText.h"

namespace kelmar {

PaddedSource PadSource(std::string_view text, const std::string& name) {
  // Decoding comes first, so a malformed source throws before any output is built.
  const std::vector<std::string> lines = DecodeSourceLines(text, name);
  PaddedSource out;
  // Each line is its text as it stands, and what padding adds is ASCII,
  // which a source writes as it is.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::size_t lf = text.find('\n');
    out.text += text.substr(0, lf);
    const PaddedLine padded = PadArticleLine(lines[i]);
    // Both sizes count code page bytes, not UTF-8 bytes: a line grown from 70 to 79 gets the last
    // 9 appended.
    if (padded.text.size() > lines[i].size()) {
      out.text += padded.text.substr(lines[i].size());
      ++out.padded;
    }
    if (!padded.reaches) out.short_of.Add(std::to_string(i + 1));
    // A last line without LF stays without one.
    if (lf == std::string_view::npos) break;
    out.text += '\n';
    text.remove_prefix(lf + 1);
  }
  return out;
}

std::vector<std::string> ArticleSources(const std::vector<ManifestEntry>& entries) {
  std::vector<std::string> sources;
  for (const ManifestEntry& entry : entries) {
    if (entry.kind != ManifestEntry::Kind::kSection) continue;
    if (!IsArticle(entry.bytes)) continue;
    if (std::find(sources.begin(), sources.end(), entry.path) == sources.end()) sources.push_back(entry.path);
  }
  return sources;
}

}  // namespace kelmar
