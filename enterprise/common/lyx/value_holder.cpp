// The string holder's arena text.
#include "enterprise/common/lyx/value_holder.h"

namespace Lyx {

void ComplexValueHolder<Common::String>::Set(const Common::String& value) {
  if (arena_text_ == nullptr) {
    if (&value != &owned_) owned_ = value;
    return;
  }
  const Made* made = in_arena_.made.load(std::memory_order_relaxed);
  if (made != nullptr && &value == &made->text) return;
  Common::String copy(value);
  DropArenaText();
  arena_text_ = nullptr;
  std::construct_at(&owned_, std::move(copy));
}

const Common::String& ComplexValueHolder<Common::String>::MakeString() const {
  auto* made = new Made();
  made->destroy = [](Detail::ArenaExtra* extra) { delete static_cast<Made*>(extra); };
  try {
    made->text.assign(arena_text_, in_arena_.length);
  } catch (...) {
    delete made;
    throw;
  }
  // The first string published is the one every thread gets; the others are dropped.
  Made* first = nullptr;
  if (!in_arena_.made.compare_exchange_strong(first, made, std::memory_order_acq_rel, std::memory_order_acquire)) {
    delete made;
    return first->text;
  }
  Detail::AddArenaExtra(this, made);
  return made->text;
}

void ComplexValueHolder<Common::String>::DropArenaText() noexcept {
  // The one-step release would free the made string again: the tree is destroyed as any other.
  Detail::NoteArenaDrop(this);
  delete in_arena_.made.load(std::memory_order_acquire);
  Detail::FreeUnitBlock(const_cast<char16_t*>(arena_text_), Detail::ArenaText::Bytes(in_arena_.length));
  std::destroy_at(&in_arena_);
}

}  // namespace Lyx
