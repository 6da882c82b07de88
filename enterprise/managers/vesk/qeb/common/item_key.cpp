// The key of one item of the item tree.
#include "enterprise/managers/vesk/qeb/common/item_key.h"

#include <algorithm>
#include <cstddef>
#include <tuple>
#include <utility>

namespace Vesk::Qeb {
namespace {

constexpr char kEscapeSet[] = "#{}";

std::string Escape(const std::string& value) {
  const size_t first = value.find_first_of(kEscapeSet);
  if (first == std::string::npos) return value;
  std::string escaped = value.substr(0, first);
  for (size_t i = first; i < value.size(); ++i) escaped.append(2, value[i]);
  return escaped;
}

std::string Unescape(const std::string& escaped) {
  const size_t first = escaped.find_first_of(kEscapeSet);
  if (first == std::string::npos) return escaped;
  std::string value = escaped.substr(0, first);
  for (size_t i = first; i < escaped.size(); ++i) {
    value += escaped[i];
    if (i + 1 < escaped.size() && escaped[i + 1] == escaped[i]) ++i;
  }
  return value;
}

// One entry of a key tag: where it starts and ends and its GUID text and escaped value.
struct EntrySpan {
  size_t start = 0;
  size_t end = 0;  // one past its closing "}"
  std::string guid_text;
  std::string escaped_value;
};

// The entry at the first "#" at or after `from`; false when there is none.
bool NextEntry(const std::string& tag, size_t from, EntrySpan& entry) {
  const size_t hash = tag.find('#', from);
  if (hash == std::string::npos) return false;
  const size_t open = tag.find('{', hash + 1);
  if (open == std::string::npos) return false;
  size_t close = open + 1;
  for (;;) {
    close = tag.find('}', close);
    if (close == std::string::npos) return false;
    if (close + 1 < tag.size() && tag[close + 1] == '}') {
      close += 2;
      continue;
    }
    break;
  }
  entry.start = hash;
  entry.end = close + 1;
  entry.guid_text = tag.substr(hash + 1, open - hash - 1);
  entry.escaped_value = tag.substr(open + 1, close - open - 1);
  return true;
}

}  // namespace

bool ItemKey::AddKeyTagEntry(const ItemKeyTagEntry& entry) {
  const std::string guid_text = entry.GetGuid().ToString();
  if (key_tag_.find("#" + guid_text) != std::string::npos) return false;
  const std::string text = "#" + guid_text + "{" + Escape(entry.GetValue()) + "}";
  EntrySpan existing;
  for (size_t at = 0; NextEntry(key_tag_, at, existing); at = existing.end) {
    if (existing.guid_text > guid_text) {
      key_tag_.insert(existing.start, text);
      return true;
    }
  }
  key_tag_ += text;
  return true;
}

size_t ItemKey::AddKeyTagEntries(const std::vector<ItemKeyTagEntry>& entries) {
  // (GUID text, entry text) of what is there and of what is added, each sorted by GUID text.
  using Piece = std::pair<std::string, std::string>;
  std::vector<Piece> present;
  EntrySpan span;
  for (size_t at = 0; NextEntry(key_tag_, at, span); at = span.end) {
    present.emplace_back(std::move(span.guid_text), key_tag_.substr(span.start, span.end - span.start));
  }
  std::vector<Piece> added;
  added.reserve(entries.size());
  for (const ItemKeyTagEntry& entry : entries) {
    std::string guid_text = entry.GetGuid().ToString();
    std::string text = "#" + guid_text + "{" + Escape(entry.GetValue()) + "}";
    added.emplace_back(std::move(guid_text), std::move(text));
  }
  // Stable, so that of one GUID the first given stays first and is the one kept.
  std::stable_sort(added.begin(), added.end(), [](const Piece& a, const Piece& b) { return a.first < b.first; });
  std::string merged;
  size_t count = 0;
  size_t p = 0;
  for (size_t a = 0; a < added.size(); ++a) {
    if (a > 0 && added[a].first == added[a - 1].first) continue;
    while (p < present.size() && present[p].first < added[a].first) merged += present[p++].second;
    if (p < present.size() && present[p].first == added[a].first) continue;
    merged += added[a].second;
    ++count;
  }
  while (p < present.size()) merged += present[p++].second;
  key_tag_ = std::move(merged);
  return count;
}

void ItemKey::EnumerateKeyTag(ItemKeyTagConsumer& consumer) const {
  EntrySpan span;
  for (size_t at = 0; NextEntry(key_tag_, at, span); at = span.end) {
    Common::Guid guid;
    Common::ParseGuidOrZero(guid, span.guid_text.c_str());
    if (consumer.Consume(ItemKeyTagEntry(guid, Unescape(span.escaped_value)))) return;
  }
}

bool operator<(const ItemKey& a, const ItemKey& b) {
  return std::tie(a.item_type_, a.local_id_, a.key_tag_) < std::tie(b.item_type_, b.local_id_, b.key_tag_);
}

}  // namespace Vesk::Qeb
