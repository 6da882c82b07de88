// The key of one item of the item tree.
#include "enterprise/managers/vesk/qeb/common/item_key.h"

#include <cstddef>
#include <tuple>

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
