// The unit byte form: the writer entry point, the reader and the rebuilding of a unit.
#include "enterprise/common/lyx/blob_walking_route.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "core/common/error.h"
#include "core/common/guid.h"
#include "core/common/localized_text.h"
#include "core/common/placeholders.h"
#include "enterprise/common/lyx/array_value_holder.h"
#include "enterprise/common/lyx/binary_data_provider.h"
#include "enterprise/common/lyx/composite_value_holder.h"
#include "enterprise/common/lyx/detail/byte_form_encoder.h"
#include "enterprise/common/lyx/detail/error_value_copy.h"
#include "enterprise/common/lyx/detail/in_memory_dispatch.h"
#include "enterprise/common/lyx/detail/unit_prefetch.h"
#include "enterprise/common/lyx/array_utilities.h"
#include "enterprise/common/lyx/assign.h"
#include "enterprise/common/lyx/get_value_type_index.h"
#include "enterprise/common/lyx/hierarchy_walk.h"
#include "enterprise/common/lyx/in_memory_unit_factory.h"
#include "enterprise/common/lyx/object.h"
#include "enterprise/common/lyx/property.h"
#include "enterprise/common/lyx/property_holder.h"
#include "enterprise/common/lyx/property_utilities.h"
#include "enterprise/common/lyx/module_error.h"
#include "enterprise/common/lyx/static_name.h"
#include "enterprise/common/lyx/trait.h"
#include "enterprise/common/lyx/trait_holder.h"
#include "enterprise/common/lyx/unit.h"
#include "enterprise/common/lyx/unit_accumulator.h"
#include "enterprise/common/lyx/unit_building_walkers.h"
#include "enterprise/common/lyx/unit_walker.h"
#include "enterprise/common/lyx/value_holder.h"
#include "enterprise/common/strings/utf8.h"

namespace Lyx::Util {
namespace {

// Location ids of this file's sites are this constant plus the line of the site.
constexpr uint64_t kFileConstant = 0x351351f36518c56aull;

constexpr uint8_t kLastKindByte = static_cast<uint8_t>(ValueTypeIndex::kError);

// The most input bytes that the malformed-input error shows.
constexpr size_t kMaxMalformedBytesShown = 1024;

// Input from this size on is read into an arena of its own: its chunks are then mostly filled,
// while many small trees kept apart would each hold a chunk.
constexpr size_t kArenaFromBytes = 8 * 1024;

// Whether the text of a name lies inside the name itself (a short text that it owns), so that
// the name holds nothing outside.
bool FitsInside(const StaticName& name) {
  const auto text = reinterpret_cast<uintptr_t>(name.GetText());
  const auto begin = reinterpret_cast<uintptr_t>(&name);
  return text >= begin && text < begin + sizeof(StaticName);
}

// The byte form of the empty error: its version byte alone.
constexpr uint8_t kEmptyErrorForm = 0x01;

bool IsEmptyErrorForm(const uint8_t* bytes, uint32_t length) {
  return length == 0 || (length == 1 && bytes[0] == kEmptyErrorForm);
}

// The texts of names read, each kept once for the life of the process: the names of every tree
// read point at them, as names made from literals point at theirs, so that the holders of a tree
// share one text per name (which the writer's name cache knows by its address) and copies of
// them stay valid however long they are kept. At most kMaxKeptNames texts of up to
// kMaxKeptNameBytes bytes each, kMaxKeptTextBytes in all, are kept; names past that own their
// texts. Any thread may call.
constexpr size_t kMaxKeptNames = 4096;
constexpr size_t kMaxKeptNameBytes = 64;
constexpr size_t kMaxKeptTextBytes = 128 * 1024;

class KeptNameTexts {
 public:
  // The kept text equal to `text` (up to its first NUL), kept now when there is room; null when
  // there is none.
  const char* Find(std::string_view text) {
    text = text.substr(0, text.find('\0'));
    if (text.size() > kMaxKeptNameBytes) return nullptr;
    uint32_t hash = 2166136261u;
    for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    const std::lock_guard<std::mutex> lock(mutex_);
    for (size_t at = hash & (kSlots - 1);; at = (at + 1) & (kSlots - 1)) {
      Slot& slot = slots_[at];
      if (slot.text == nullptr) {
        if (count_ == kMaxKeptNames) return nullptr;
        char* kept = Room(text.size() + 1);
        if (kept == nullptr) return nullptr;
        std::memcpy(kept, text.data(), text.size());
        kept[text.size()] = '\0';
        slot = Slot{kept, static_cast<uint32_t>(text.size()), hash};
        ++count_;
        return kept;
      }
      if (slot.hash == hash && slot.length == text.size() && std::memcmp(slot.text, text.data(), text.size()) == 0) {
        return slot.text;
      }
    }
  }

 private:
  // Twice as many slots as texts, so that a search ends at a free slot soon.
  static constexpr size_t kSlots = 2 * kMaxKeptNames;
  static constexpr size_t kBlockBytes = 16 * 1024;
  static_assert(kMaxKeptTextBytes % kBlockBytes == 0 && kMaxKeptNameBytes < kBlockBytes);

  struct Slot {
    const char* text = nullptr;
    uint32_t length = 0;
    uint32_t hash = 0;
  };

  // `bytes` of room for a text, or null once the texts take all there is.
  char* Room(size_t bytes) {
    if (blocks_.empty() || kBlockBytes - used_ < bytes) {
      if ((blocks_.size() + 1) * kBlockBytes > kMaxKeptTextBytes) return nullptr;
      blocks_.push_back(std::make_unique<char[]>(kBlockBytes));
      used_ = 0;
    }
    char* room = blocks_.back().get() + used_;
    used_ += bytes;
    return room;
  }

  std::mutex mutex_;
  std::array<Slot, kSlots> slots_{};
  size_t count_ = 0;
  std::vector<std::unique_ptr<char[]>> blocks_;
  size_t used_ = 0;
};

const char* KeptNameText(std::string_view text) {
  // Never destroyed: names read may be used until the process ends, on any thread.
  static KeptNameTexts* const texts = new KeptNameTexts();
  return texts->Find(text);
}

// Appends what it is given to a byte vector it borrows.
class BlobWriter final : public BinaryDataConsumer {
 public:
  explicit BlobWriter(ByteArray& bytes) : bytes_(bytes) {}
  void Write(const uint8_t* data, uint32_t length) override {
    if (length == 1) {
      bytes_.push_back(*data);  // tags and nil: most writes are one byte
      return;
    }
    bytes_.insert(bytes_.end(), data, data + length);
  }

 private:
  ByteArray& bytes_;
};

// Collects writes in blocks of its own, the first one inside it and each next one twice the
// size of the one before, and appends them to a byte vector it borrows in one step: the vector
// grows once, to its final size, instead of copying and clearing what it held at each doubling.
// Finish appends; without it (an exception), the destructor appends what was written.
class VectorSink {
 public:
  explicit VectorSink(ByteArray& bytes) : bytes_(bytes) {}
  VectorSink(const VectorSink&) = delete;
  VectorSink& operator=(const VectorSink&) = delete;
  ~VectorSink() {
    if (finished_) return;
    try {
      Finish();
    } catch (...) {  // no memory for the items: the vector keeps what it held
    }
  }

  void Write(const uint8_t* data, uint32_t length) {
    if (length == 0) return;
    std::memcpy(Room(length), data, length);
    at_ += length;
  }
  // Room for `length` bytes after what is written, valid until the next call; Commit(n) then
  // counts the first n of them as written.
  uint8_t* Room(size_t length) {
    if (static_cast<size_t>(end_ - at_) < length) [[unlikely]]
      NewBlock(length);
    return at_;
  }
  void Commit(size_t length) { at_ += length; }

  // Appends what was written to the vector.
  void Finish() {
    finished_ = true;
    if (blocks_.empty()) {
      bytes_.insert(bytes_.end(), first_, at_);
      return;
    }
    blocks_.back().used = static_cast<size_t>(at_ - blocks_.back().data.get());
    size_t total = first_used_;
    for (const Block& block : blocks_) total += block.used;
    bytes_.reserve(bytes_.size() + total);
    bytes_.insert(bytes_.end(), first_, first_ + first_used_);
    for (const Block& block : blocks_) bytes_.insert(bytes_.end(), block.data.get(), block.data.get() + block.used);
  }

 private:
  static constexpr size_t kFirstBlock = 4096;
  static constexpr size_t kLargestBlock = size_t{1} << 20;

  struct Block {
    std::unique_ptr<uint8_t[]> data;
    size_t used = 0;
  };

  // Out of line, so that a write stays a test and a copy where it is made.
  [[gnu::noinline]] void NewBlock(size_t length) {
    if (blocks_.empty()) {
      first_used_ = static_cast<size_t>(at_ - first_);
    } else {
      blocks_.back().used = static_cast<size_t>(at_ - blocks_.back().data.get());
    }
    next_size_ = std::min(2 * next_size_, kLargestBlock);
    const size_t size = std::max(next_size_, length);
    blocks_.push_back(Block{std::unique_ptr<uint8_t[]>(new uint8_t[size]), 0});
    at_ = blocks_.back().data.get();
    end_ = at_ + size;
  }

  ByteArray& bytes_;
  bool finished_ = false;
  uint8_t first_[kFirstBlock];
  size_t first_used_ = 0;
  uint8_t* at_ = first_;
  uint8_t* end_ = first_ + kFirstBlock;
  size_t next_size_ = kFirstBlock;
  std::vector<Block> blocks_;
};

// Hands the hierarchy walk's writes to the sink.
class SinkConsumer final : public BinaryDataConsumer {
 public:
  explicit SinkConsumer(VectorSink& sink) : sink_(sink) {}
  void Write(const uint8_t* data, uint32_t length) override { sink_.Write(data, length); }

 private:
  VectorSink& sink_;
};

// The writer of UnitToBinary for in-memory units: walks them through their holders in the
// order of the hierarchy walk (value, its elements or properties, then the traits) and encodes
// straight into the vector; any other unit met inside goes through the hierarchy walk onto the
// same vector. Recurses once per nesting level, as that walk does.
class DirectWriter {
 public:
  explicit DirectWriter(ByteArray& bytes) : sink_(bytes), encoder_(sink_), consumer_(sink_), provider_(consumer_) {}

  // Appends what was written to the vector.
  void Finish() { sink_.Finish(); }

  void Unit(const View::Unit& unit) {
    if (unit.InMemoryTag() == 0) {
      WalkHierarchy(unit, guide_, provider_);
      return;
    }
    encoder_.Tag('U');
    ::Lyx::Detail::WithObject(unit, [&](const auto& object) {
      Value(object.GetValue());
      const TraitsHolder& traits = object.GetTraitsHolder();
      if (traits.Count() == 0) return;
      for (::Lyx::Detail::TraitSequence::Cursor c = traits.Begin(); c; c.Next()) {
        const View::Trait& trait = *c;
        if (&typeid(trait) == &typeid(TraitHolder)) {
          const auto& held = static_cast<const TraitHolder&>(trait);
          Name('T', held.Name());
          Unit(held.Value());
        } else {
          Name('T', trait.GetName());
          Unit(trait.GetValue());
        }
      }
    });
    encoder_.Tag('E');
  }

 private:
  // A name's item as first encoded in this write, found again by the address of its text. Only
  // names that point at outside text (literals) are kept: that text outlives them and never
  // changes, while a name that owns its text is a copy of its own in every holder.
  struct NameSlot {
    const char* text = nullptr;
    uint8_t length = 0;
    uint8_t item[55];  // room for a name of 25 ASCII characters
  };
  static constexpr unsigned kNameSlotBits = 6;
  // A name is looked for in this many slots from the one its address picks, so that two names
  // of one slot do not take it from each other on every use.
  static constexpr unsigned kNameProbes = 4;

  // Writes `tag` and the name's item, copying the item of a name met before instead of encoding
  // it again.
  void Name(uint8_t tag, const StaticName& name) {
    if (name.OwnsText()) {
      encoder_.Tag(tag);
      encoder_.Name(name);
      return;
    }
    const char* text = name.GetText();
    // Literals lie bytes apart: the address is mixed before its top bits pick the slot.
    const uint64_t mixed = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(text)) * 0x9e3779b97f4a7c15ull;
    size_t at = mixed >> (64 - kNameSlotBits);
    for (unsigned probe = 0; probe < kNameProbes; ++probe, at = (at + 1) % names_.size()) {
      NameSlot& slot = names_[at];
      if (slot.text == text) {
        TagAndSlot(tag, slot);
        return;
      }
      if (slot.text == nullptr) {
        FillSlot(slot, name);
        if (slot.text != nullptr) {
          TagAndSlot(tag, slot);
          return;
        }
        break;  // too long for a slot, which stays free
      }
    }
    encoder_.Tag(tag);
    encoder_.Name(name);
  }
  // Encodes the name into a free slot, which keeps it when the whole item fits.
  static void FillSlot(NameSlot& slot, const StaticName& name) {
    slot.length = 0;
    SlotSink into{slot};
    ::Lyx::Detail::ByteFormEncoder<SlotSink> slot_encoder(into);
    slot_encoder.Name(name);
    if (into.fits) slot.text = name.GetText();
  }
  // Copies all of the slot's item (a copy of fixed size, without a call); what lies past its
  // length is written over later or cut.
  void TagAndSlot(uint8_t tag, const NameSlot& slot) {
    uint8_t* room = sink_.Room(1 + sizeof(slot.item));
    room[0] = tag;
    std::memcpy(room + 1, slot.item, sizeof(slot.item));
    sink_.Commit(1 + size_t{slot.length});
  }
  // Collects the writes of one item in a slot while they fit.
  struct SlotSink {
    NameSlot& slot;
    bool fits = true;
    void Write(const uint8_t* data, uint32_t length) {
      fits = fits && length <= sizeof(slot.item) - slot.length;
      if (!fits) return;
      std::memcpy(slot.item + slot.length, data, length);
      slot.length = static_cast<uint8_t>(slot.length + length);
    }
  };

  void Value(const NilValueHolder&) { encoder_.Nil(); }
  template <typename T>
  void Value(const ScalarValueHolder<T>& value) {
    encoder_.Scalar(value.Get());
  }
  void Value(const ComplexValueHolder<ByteArray>& value) { encoder_.Blob(value.Get()); }
  void Value(const ComplexValueHolder<Common::Guid>& value) { encoder_.Guid(value.Get()); }
  void Value(const ComplexValueHolder<Common::String>& value) {
    const std::u16string_view text = value.Text();
    encoder_.Text(text.data(), text.size());
  }
  void Value(const ComplexValueHolder<Common::Error>& value) { encoder_.Error(value.Get()); }
  // The walk reads blocks that lie anywhere in memory. An array's elements are asked for ahead
  // in steps, each reading what the one before asked for: the element's block kAhead elements
  // before it is written, what it holds (trait blocks, text, list) kParts before, and a
  // composite's property blocks one before; a composite asks for its properties' blocks level
  // by level as it starts (PrefetchProperties).
  static constexpr size_t kAhead = 8;
  static constexpr size_t kParts = 4;

  void Value(const ArrayValueHolder& value) {
    encoder_.Tag('A');
    const ArrayValueHolder::ElementList& elements = value.Elements();
    const size_t count = elements.size();
    for (size_t i = 0; i < count && i < kAhead; ++i) __builtin_prefetch(elements[i].get());
    const View::Trait* traits[2];
    for (size_t i = 0; i < count && i < kParts; ++i) ::Lyx::Detail::PrefetchUnitParts(*elements[i], traits, 0);
    for (size_t i = 0; i < count; ++i) {
      if (i + kAhead < count) __builtin_prefetch(elements[i + kAhead].get());
      if (i + kParts < count) ::Lyx::Detail::PrefetchUnitParts(*elements[i + kParts], traits, 0);
      if (i + 1 < count) PrefetchPropertyBlocks(*elements[i + 1]);
      Unit(*elements[i]);
    }
  }
  void Value(const CompositeValueHolder& value) {
    encoder_.Tag('C');
    ::Lyx::Detail::PrefetchProperties(value);
    for (const auto& item : value.Properties()) {
      const Construction::Property& property = *item;
      if (const View::Unit* held = ::Lyx::Detail::HeldPropertyValue(property)) {
        Name('P', static_cast<const PropertyHolder&>(property).GetName());
        Unit(*held);
      } else {
        Name('P', property.GetName());
        Unit(property.GetValue());
      }
    }
  }

  // Asks for the property blocks of an in-memory composite whose list was asked for before.
  static void PrefetchPropertyBlocks(const View::Unit& unit) {
    if (const auto* composite = Object<CompositeValueHolder>::From(unit)) {
      for (const auto& property : composite->GetValue().Properties()) __builtin_prefetch(property.get());
    }
  }

  VectorSink sink_;
  ::Lyx::Detail::ByteFormEncoder<VectorSink> encoder_;
  SinkConsumer consumer_;
  BinaryDataProvider provider_;
  WalkValueFirstGuide guide_;
  std::array<NameSlot, size_t{1} << kNameSlotBits> names_;
};

// Thrown by the rebuilding walker when a unit would open deeper than the limit; the reader
// turns it into the malformed-input error at the item that opened it.
struct NestingTooDeep {};

// The building walker of UnitFromBinary: refuses a nesting deeper than the limit, so that the
// recursive walks, comparisons and destruction of the unit stay within the stack.
class BoundedBuildingWalker final : public UnitBuildingWalker {
 public:
  explicit BoundedBuildingWalker(UnitAccumulator& accumulator)
      : UnitBuildingWalker(accumulator), accumulator_(accumulator) {}

  void Property(const StaticName& name) override {
    UnitBuildingWalker::Property(name);
    Check();
  }
  void Trait(const StaticName& name) override {
    UnitBuildingWalker::Trait(name);
    Check();
  }
  void Nil() override {
    UnitBuildingWalker::Nil();
    Check();
  }
  void Bool(bool value) override {
    UnitBuildingWalker::Bool(value);
    Check();
  }
  void Byte(unsigned char value) override {
    UnitBuildingWalker::Byte(value);
    Check();
  }
  void SByte(signed char value) override {
    UnitBuildingWalker::SByte(value);
    Check();
  }
  void Word(unsigned short value) override {
    UnitBuildingWalker::Word(value);
    Check();
  }
  void SWord(short value) override {
    UnitBuildingWalker::SWord(value);
    Check();
  }
  void DWord(unsigned int value) override {
    UnitBuildingWalker::DWord(value);
    Check();
  }
  void SDWord(int value) override {
    UnitBuildingWalker::SDWord(value);
    Check();
  }
  void QWord(unsigned long long value) override {
    UnitBuildingWalker::QWord(value);
    Check();
  }
  void SQWord(long long value) override {
    UnitBuildingWalker::SQWord(value);
    Check();
  }
  void Double(double value) override {
    UnitBuildingWalker::Double(value);
    Check();
  }
  void Blob(const ByteArray& value) override {
    UnitBuildingWalker::Blob(value);
    Check();
  }
  void Guid(const Common::Guid& value) override {
    UnitBuildingWalker::Guid(value);
    Check();
  }
  void String(const Common::String& value) override {
    UnitBuildingWalker::String(value);
    Check();
  }
  void Error(const Common::Error& value) override {
    UnitBuildingWalker::Error(value);
    Check();
  }
  void Array(const View::ArrayValue& value) override {
    UnitBuildingWalker::Array(value);
    Check();
  }
  void Composite(const View::CompositeValue& value) override {
    UnitBuildingWalker::Composite(value);
    Check();
  }

 private:
  void Check() const {
    if (accumulator_.Depth() > kMaxByteFormNesting) throw NestingTooDeep();
  }

  UnitAccumulator& accumulator_;
};

class DirectBuilder;

// Plays one input onto one walker (a UnitWalker, or the direct builder called without dispatch);
// positions are indexes into the input.
template <typename W>
class ByteFormReader {
 public:
  ByteFormReader(const uint8_t* data, size_t size, W& walker) : data_(data), size_(size), walker_(walker) {}

  void Run() {
    walker_.BeginUnit();
    try {
      while (position_ < size_) Item();
    } catch (const NestingTooDeep&) {
      Malformed(item_start_);
    }
  }

 private:
  void Item() {
    item_start_ = position_;
    switch (data_[position_]) {
      case 'A':
        walker_.Array(empty_array_);
        ++position_;
        return;
      case 'C':
        walker_.BeginUnit();
        walker_.Composite(empty_composite_);
        ++position_;
        return;
      case 'E':
        walker_.End();
        ++position_;
        return;
      case 'U':
        walker_.BeginUnit();
        ++position_;
        return;
      case 'P':
      case 'T': {
        const bool property = data_[position_] == 'P';
        const StaticName& name = ReadName();
        if (property) {
          walker_.Property(name);
        } else {
          walker_.Trait(name);
        }
        UnitAfterName();
        return;
      }
      default:
        if (data_[position_] > kLastKindByte) Malformed(position_);
        ReadValue();
        return;
    }
  }

  // What the writer sends after a name, "U", a value and "E", read here without going round the
  // loop; a value may also follow the name directly, without "U". Gives the events the loop
  // would give, each item's start set before its event.
  void UnitAfterName() {
    if (position_ >= size_) return;
    const uint8_t next = data_[position_];
    if (next == 'U') {
      if (size_ - position_ < 2 || data_[position_ + 1] > kLastKindByte) return;
      item_start_ = position_;
      walker_.BeginUnit();
      ++position_;
    } else if (next > kLastKindByte) {
      return;
    }
    item_start_ = position_;
    ReadValue();
    if (position_ < size_ && data_[position_] == 'E') {
      item_start_ = position_;
      walker_.End();
      ++position_;
    }
  }

  // True when `count` bytes follow `at` inside the input.
  bool Holds(size_t at, size_t count) const { return at <= size_ && count <= size_ - at; }

  // The payload of `count` bytes at `at`, which ends inside the input, or the item is malformed.
  const uint8_t* Payload(size_t at, size_t count) const {
    if (!Holds(at, count)) Malformed(item_start_);
    return data_ + at;
  }

  template <typename T>
  T Number(size_t at) const {
    const uint8_t* bytes = Payload(at, sizeof(T));
    std::make_unsigned_t<T> bits = 0;
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(&bits, bytes, sizeof(T));
    } else {
      for (size_t i = sizeof(T); i-- > 0;) bits = static_cast<std::make_unsigned_t<T>>((bits << 8) | bytes[i]);
    }
    return static_cast<T>(bits);
  }

  // A payload with its 32-bit length in front, at `at`; moves the position past it.
  const uint8_t* LengthAndBytes(size_t at, uint32_t& length) {
    length = Number<uint32_t>(at);
    const uint8_t* bytes = Payload(at + 4, length);
    position_ = at + 4 + length;
    return bytes;
  }

  // floor(length / 2) UTF-16LE units into the scratch text.
  const Common::String& Units(const uint8_t* bytes, uint32_t length) {
    const size_t count = length / 2;
    text_.resize(count);
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(text_.data(), bytes, count * 2);
    } else {
      for (size_t i = 0; i < count; ++i) text_[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    }
    return text_;
  }

  // When the UTF-16LE units are all ASCII (as most names are), their text up to the first 0 unit;
  // false otherwise.
  static bool AsciiText(const uint8_t* bytes, uint32_t length, std::string& text) {
    const size_t count = length / 2;
    text.resize(count);
    for (size_t i = 0; i < count; ++i) {
      const uint8_t low = bytes[2 * i];
      if (bytes[2 * i + 1] != 0 || low >= 0x80) return false;
      if (low == 0) {
        text.resize(i);
        return true;
      }
      text[i] = static_cast<char>(low);
    }
    return true;
  }

  // The tag, a byte taken to be the string kind byte, the length and the units. Valid while the
  // reader lives.
  const StaticName& ReadName() {
    if (!Holds(position_, 2)) Malformed(item_start_);
    uint32_t length = 0;
    const uint8_t* bytes = LengthAndBytes(position_ + 2, length);
    // The same few names recur all over a tree: each is decoded once.
    // The first and the last 8 bytes (overlapping when shorter than 16), or the bytes of a
    // shorter name in order: up to 16 bytes, they are the whole name. The slot is picked by a
    // hash of them and the length, so two names of one tree rarely share one (and then only
    // decode again).
    uint64_t head = 0;
    uint64_t tail = 0;
    if (length >= 8) {
      std::memcpy(&head, bytes, 8);
      std::memcpy(&tail, bytes + length - 8, 8);
    } else if (std::endian::native == std::endian::little && Holds(static_cast<size_t>(bytes - data_), 8)) {
      // Eight bytes lie there: those past the name are masked off.
      std::memcpy(&head, bytes, 8);
      head &= (uint64_t{1} << (8 * length)) - 1;
    } else {
      for (uint32_t i = 0; i < length; ++i) head |= static_cast<uint64_t>(bytes[i]) << (8 * i);
    }
    const uint64_t mixed = (head * 0x9e3779b97f4a7c15ull) ^ (tail * 0xc2b2ae3d27d4eb4full);
    const uint32_t key =
        ((2166136261u ^ length) ^ static_cast<uint32_t>(mixed >> 32) ^ static_cast<uint32_t>(mixed)) * 16777619u;
    // Two slots per key: names whose keys meet alternate without decoding again.
    const uint32_t slot = (key * 0x9e3779b1u) >> 24;
    CachedName& cached = names_[slot];
    CachedName& partner = names_[slot ^ 1];
    const auto holds = [&](const CachedName& c) {
      return c.name != nullptr && c.length == length && c.head == head && c.tail == tail &&
             (length <= 16 || std::memcmp(c.rest.data(), bytes + 8, length - 16) == 0);
    };
    if (holds(cached)) return *cached.name;
    if (holds(partner)) return *partner.name;
    std::string text;
    if (!AsciiText(bytes, length, text)) {
      const Common::String& units = Units(bytes, length);
      Common::Utf16ToUtf8(text, units.data(), units.size());
    }
    std::swap(cached, partner);  // the slot's name moves to the partner, the partner's goes
    cached.name = nullptr;  // until the slot is whole
    cached.length = length;
    cached.head = head;
    cached.tail = tail;
    if (length > 16) {
      cached.rest.assign(bytes + 8, bytes + length - 8);
    } else {
      cached.rest.clear();
    }
    if (decoded_count_ % kDecodedChunk == 0) decoded_.push_back(std::make_unique<DecodedChunk>());
    StaticName& name = (*decoded_.back())[decoded_count_ % kDecodedChunk];
    ++decoded_count_;
    const char* kept = KeptNameText(text);
    name = kept != nullptr ? StaticName::Borrowing(kept) : StaticName::Owning(text);
    cached.name = &name;
    return name;
  }

  // The value whose kind byte (0 to 14) is at the position.
  void ReadValue() {
    const size_t at = position_ + 1;
    switch (static_cast<ValueTypeIndex>(data_[position_])) {
      case ValueTypeIndex::kNil:
        position_ = at;
        walker_.Nil();
        return;
      case ValueTypeIndex::kBoolean:
        position_ = at + 1;
        walker_.Bool(Number<uint8_t>(at) != 0);
        return;
      case ValueTypeIndex::kByte:
        position_ = at + 1;
        walker_.Byte(Number<uint8_t>(at));
        return;
      case ValueTypeIndex::kSByte:
        position_ = at + 1;
        walker_.SByte(Number<int8_t>(at));
        return;
      case ValueTypeIndex::kWord:
        position_ = at + 2;
        walker_.Word(Number<uint16_t>(at));
        return;
      case ValueTypeIndex::kSWord:
        position_ = at + 2;
        walker_.SWord(Number<int16_t>(at));
        return;
      case ValueTypeIndex::kDWord:
        position_ = at + 4;
        walker_.DWord(Number<uint32_t>(at));
        return;
      case ValueTypeIndex::kSDWord:
        position_ = at + 4;
        walker_.SDWord(Number<int32_t>(at));
        return;
      case ValueTypeIndex::kQWord:
        position_ = at + 8;
        walker_.QWord(Number<uint64_t>(at));
        return;
      case ValueTypeIndex::kSQWord:
        position_ = at + 8;
        walker_.SQWord(Number<int64_t>(at));
        return;
      case ValueTypeIndex::kDouble:
        position_ = at + 8;
        walker_.Double(std::bit_cast<double>(Number<uint64_t>(at)));
        return;
      case ValueTypeIndex::kBlob: {
        uint32_t length = 0;
        const uint8_t* bytes = LengthAndBytes(at, length);
        walker_.Blob(ByteArray(bytes, bytes + length));
        return;
      }
      case ValueTypeIndex::kGuid: {
        const uint8_t* bytes = Payload(at, 16);
        position_ = at + 16;
        walker_.Guid(Common::Guid::FromBytes(std::span<const uint8_t, 16>(bytes, 16)));
        return;
      }
      case ValueTypeIndex::kString: {
        uint32_t length = 0;
        const uint8_t* bytes = LengthAndBytes(at, length);
        if constexpr (std::is_same_v<W, DirectBuilder>) {
          if (walker_.TakesArenaText(length / 2)) {
            walker_.ArenaString(bytes, length / 2);
            return;
          }
        }
        walker_.String(Units(bytes, length));
        return;
      }
      case ValueTypeIndex::kError: {
        uint32_t length = 0;
        const uint8_t* bytes = LengthAndBytes(at, length);
        Common::Error error = Common::Error::Deserialize(bytes, length);
        // Only the empty payload and the empty error's form read as no record; anything else
        // that does is not an error's byte form, and must not become a success.
        if (error.GetHead() == nullptr && !IsEmptyErrorForm(bytes, length)) Malformed(item_start_);
        walker_.Error(error);
        return;
      }
      case ValueTypeIndex::kArray:
      case ValueTypeIndex::kComposite:
        break;  // no kind byte: the callers pass only bytes up to 14
    }
    Malformed(position_);
  }

  // The malformed-input error at `position`, naming the whole input.
  [[noreturn]] void Malformed(size_t position) const {
    static constexpr char16_t kDigits[] = u"0123456789abcdef";
    // A text four times the size of a large input would itself exhaust memory: past the limit
    // the input is cut and marked "...".
    const size_t shown = std::min(size_, kMaxMalformedBytesShown);
    Common::String hex;
    hex.reserve(shown * 2 + 3);
    for (size_t i = 0; i < shown; ++i) {
      hex.push_back(kDigits[data_[i] >> 4]);
      hex.push_back(kDigits[data_[i] & 0xf]);
    }
    if (shown < size_) hex.append(u"...");
    const std::string decimal = std::to_string(static_cast<unsigned long long>(position));
    const Common::String text = Common::SubstitutePlaceholders(
        Common::String(Common::LookupLocalizedText(Common::Texts::kLyxMalformedByteForm)),
        {hex, Common::String(decimal.begin(), decimal.end())});
    throw Common::Error(kErrorMalformedByteForm, text.c_str(), COMMON_ERROR_LOCATION_AT(kFileConstant, "Follow", 251));
  }

  const uint8_t* data_;
  size_t size_;
  W& walker_;
  size_t position_ = 0;
  // The first byte of the item being read.
  size_t item_start_ = 0;
  // Reused for every text, so reading a string allocates only when it outgrows the last.
  Common::String text_;
  // Every name decoded, kept for the reader's life so that builders may hold on to them: one per
  // name item at most, so in proportion to the input.
  static constexpr size_t kDecodedChunk = 64;
  using DecodedChunk = std::array<StaticName, kDecodedChunk>;
  std::vector<std::unique_ptr<DecodedChunk>> decoded_;
  size_t decoded_count_ = 0;
  // Names by the bytes they were read from (a name's first and last 8 bytes, the bytes between
  // them in `rest`); null until a name fills the slot.
  struct CachedName {
    uint32_t length = 0;
    uint64_t head = 0;
    uint64_t tail = 0;
    std::vector<uint8_t> rest;
    const StaticName* name = nullptr;
  };
  CachedName names_[256];  // as many as the slot's 8 bits pick
  // Stand-ins for Array and Composite, which have no value in memory to hand over.
  const ArrayValueHolder empty_array_;
  const CompositeValueHolder empty_composite_;
};

using Direct = Construction::InMemoryUnitFactory;

constexpr uint32_t kNilKind = IndexOf(ValueTypeIndex::kNil);
constexpr uint32_t kArrayKind = IndexOf(ValueTypeIndex::kArray);
constexpr uint32_t kCompositeKind = IndexOf(ValueTypeIndex::kComposite);

// The rebuilding of UnitFromBinary with the in-memory factory: the rules of UnitAccumulator for a
// new tree, with units made without dispatch, each frame knowing its unit's kind (an in-memory
// unit's kind never changes), and properties and elements put straight into their holders.
// Refuses a nesting deeper than the limit as BoundedBuildingWalker does.
//
// With an arena, every unit, holder and container block of the tree comes from it (the caller
// keeps it in scope), and so do the units of long texts: units made join it, and whatever the
// tree holds outside it (long names, blobs, errors) is registered for its one-step release.
class DirectBuilder {
 public:
  DirectBuilder(const Direct& factory, ::Lyx::Detail::UnitArena* arena) : factory_(factory), arena_(arena) {
    frames_.reserve(kFirstFrameRoom);
    frames_.emplace_back();
  }
  ~DirectBuilder() {
    // Units under construction first, then the result nobody took.
    frames_.clear();
    pending_.reset();
  }

  void BeginUnit() {}
  void Nil() { Place<NilValueHolder>(); }
  void Bool(bool value) { Place<ScalarValueHolder<bool>>(value); }
  void Byte(unsigned char value) { Place<ScalarValueHolder<unsigned char>>(value); }
  void SByte(signed char value) { Place<ScalarValueHolder<signed char>>(value); }
  void Word(unsigned short value) { Place<ScalarValueHolder<unsigned short>>(value); }
  void SWord(short value) { Place<ScalarValueHolder<short>>(value); }
  void DWord(unsigned int value) { Place<ScalarValueHolder<unsigned int>>(value); }
  void SDWord(int value) { Place<ScalarValueHolder<int>>(value); }
  void QWord(unsigned long long value) { Place<ScalarValueHolder<unsigned long long>>(value); }
  void SQWord(long long value) { Place<ScalarValueHolder<long long>>(value); }
  void Double(double value) { Place<ScalarValueHolder<double>>(value); }
  void Blob(const ByteArray& value) { Place<ComplexValueHolder<ByteArray>>(value); }
  void Blob(ByteArray&& value) { Place<ComplexValueHolder<ByteArray>>(std::move(value)); }
  void Guid(const Common::Guid& value) { Place<ComplexValueHolder<Common::Guid>>(value); }
  void String(const Common::String& value) { Place<ComplexValueHolder<Common::String>>(value); }
  // Whether a text of `count` units goes into the arena (ArenaString) rather than String: one
  // that a string would not hold inside itself.
  bool TakesArenaText(uint32_t count) const { return arena_ != nullptr && count > Common::String().capacity(); }
  // A text of `count` UTF-16LE units at `bytes`, copied into the arena as it is.
  void ArenaString(const uint8_t* bytes, uint32_t count) {
    ::Lyx::Detail::ArenaText text(count);
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(text.Units(), bytes, ::Lyx::Detail::ArenaText::Bytes(count));
    } else {
      for (uint32_t i = 0; i < count; ++i) {
        text.Units()[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
      }
    }
    Place<ComplexValueHolder<Common::String>>(text);
  }
  void Error(const Common::Error& value) {
    Place<ComplexValueHolder<Common::Error>>(::Lyx::Detail::CopyErrorValue(value));
  }
  void Array(const View::ArrayValue&) {
    Frame& top = Top();
    if (top.kind == FrameKind::kExistingProperty && top.unit_kind != kNilKind) {
      // Elements overwrite the existing ones in order; a value of another kind has none.
      top.kind = FrameKind::kExistingArray;
      top.count = GetArraySize(*top.unit);
      top.next = 0;
      Check();
      return;
    }
    Place<ArrayValueHolder>();
  }
  void Composite(const View::CompositeValue&) { Place<CompositeValueHolder>(); }

  void Property(const StaticName& name) {
    const Frame& top = Top();
    Construction::Property* found = nullptr;
    if (top.unit_kind == kCompositeKind) {
      // A name after the last one, as the writer sends them, is new without a search.
      const CompositeValueHolder& holder = static_cast<const Object<CompositeValueHolder>*>(top.unit)->GetValue();
      const CompositeValueHolder::PropertyList& properties = holder.Properties();
      if (!properties.empty() && CompareNames(properties.back()->GetName(), name) >= 0) {
        found = FindProperty(*top.unit, name);
      }
    } else if (top.unit != nullptr) {
      found = FindProperty(*top.unit, name);  // throws: not a composite
    }
    if (found != nullptr) {
      Construction::Unit* value = &found->GetValue();
      Push(&name, FrameKind::kExistingProperty, nullptr, value, GetValueTypeIndex(*value));
    } else {
      Push(&name, FrameKind::kNewProperty, nullptr, nullptr, kNoKind);
    }
    Check();
  }
  void Trait(const StaticName& name) {
    Push(&name, FrameKind::kNewTrait, nullptr, nullptr, kNoKind);
    Check();
  }

  void End() {
    if (depth_ == 1) {
      pending_ = std::move(frames_[0].owned);
      frames_[0] = Frame();
      return;
    }
    // The closed frame is popped when this returns, with whatever it still holds.
    struct Pop {
      DirectBuilder& builder;
      ~Pop() { builder.PopFrame(); }
    } pop{*this};
    Frame& closed = Top();
    Frame& parent = Parent();
    if (parent.unit == nullptr) return;  // nowhere to go: dropped
    switch (closed.kind) {
      case FrameKind::kNewProperty:
        if (closed.property != nullptr && parent.unit_kind == kCompositeKind) {
          SetProperty(*parent.unit, std::move(closed.property));
          return;
        }
        if (closed.owned == nullptr) return;  // a property that got no value is dropped
        if (parent.unit_kind == kCompositeKind) {
          std::unique_ptr<Construction::Property> made = factory_.CreateProperty(*closed.name, std::move(closed.owned));
          AdoptName(made->GetName());
          SetProperty(*parent.unit, std::move(made));
        } else {
          AddProperty(*parent.unit, *closed.name, std::move(closed.owned), factory_);
        }
        return;
      case FrameKind::kNewTrait:
        if (closed.trait != nullptr) {
          TraitsOf(parent).Add(std::move(closed.trait));
        } else if (closed.owned != nullptr) {
          std::unique_ptr<View::Trait> made = factory_.CreateTrait(*closed.name, std::move(closed.owned));
          AdoptName(made->GetName());
          TraitsOf(parent).Add(std::move(made));
        }
        return;
      case FrameKind::kNewElement:
        if (parent.unit_kind == kArrayKind) {
          static_cast<Object<ArrayValueHolder>*>(parent.unit)->ValueForBuilding().PushBack(std::move(closed.owned));
        } else {
          AppendArrayElement(*parent.unit, std::move(closed.owned));
        }
        return;
      case FrameKind::kRoot:
      case FrameKind::kExistingProperty:
      case FrameKind::kExistingArray:
      case FrameKind::kExistingElement:
        return;  // borrowed units stay in their tree
    }
  }

  std::unique_ptr<Construction::Unit> Result() { return std::move(pending_); }

 private:
  enum class FrameKind : uint32_t {
    kRoot,
    kNewProperty,
    kExistingProperty,
    kExistingArray,
    kNewTrait,
    kNewElement,
    kExistingElement,
  };

  // The kind of a frame without a unit.
  static constexpr uint32_t kNoKind = UINT32_MAX;
  // Kinds below this one hold a single value that Assign can overwrite.
  static constexpr uint32_t kFirstContainerKind = kArrayKind;

  // As UnitAccumulator's frames; `unit_kind` is the kind of `unit`. The name is the reader's,
  // which keeps it while it reads. A new property or trait is made with its value in one block
  // (`property` or `trait`, `unit` pointing at the value), except where `owned` holds the value.
  // `traits` is the traits of `unit` once known. The constructors set every member one by one:
  // a frame is made per item.
  struct Frame {
    Frame() noexcept {}  // NOLINT: user-provided, so that a new frame is not zeroed first
    Frame(const StaticName* name, FrameKind kind, std::unique_ptr<Construction::Unit> owned, Construction::Unit* unit,
          uint32_t unit_kind) noexcept
        : name(name), kind(kind), owned(std::move(owned)), unit(unit), unit_kind(unit_kind) {}

    const StaticName* name = nullptr;
    FrameKind kind = FrameKind::kRoot;
    std::unique_ptr<Construction::Unit> owned;
    Construction::Unit* unit = nullptr;
    TraitsHolder* traits = nullptr;
    uint32_t unit_kind = kNoKind;
    uint64_t count = 0;
    uint64_t next = 0;
    std::unique_ptr<PropertyHolder> property;
    std::unique_ptr<TraitHolder> trait;
  };

  Frame& Top() { return frames_[depth_ - 1]; }
  Frame& Parent() { return frames_[depth_ - 2]; }

  // A new top frame: a frame popped before is set again, or one is made.
  void Push(const StaticName* name, FrameKind kind, std::unique_ptr<Construction::Unit> owned, Construction::Unit* unit,
            uint32_t unit_kind) {
    if (depth_ == frames_.size()) {
      frames_.emplace_back(name, kind, std::move(owned), unit, unit_kind);
      ++depth_;
      return;
    }
    Frame& frame = frames_[depth_];
    frame.name = name;
    frame.kind = kind;
    frame.owned = std::move(owned);
    frame.unit = unit;
    frame.traits = nullptr;
    frame.unit_kind = unit_kind;
    frame.count = 0;
    frame.next = 0;
    ++depth_;
  }
  // Pops the top frame, deleting what it still holds; it stays made, holding nothing, for the
  // next Push.
  void PopFrame() noexcept {
    Frame& frame = frames_[--depth_];
    frame.trait.reset();
    frame.property.reset();
    frame.owned.reset();
  }

  void Check() const {
    if (depth_ > kMaxByteFormNesting) throw NestingTooDeep();
  }

  void PushNewElement(std::unique_ptr<Construction::Unit> unit, uint32_t kind) {
    Construction::Unit* held = unit.get();
    Push(nullptr, FrameKind::kNewElement, std::move(unit), held, kind);
  }

  template <typename H, typename... A>
  void Place(A&&... args) {
    PlaceUnit<H>(std::forward<A>(args)...);
    Check();
  }

  // Makes the frame's own value from `args`: with the frame's property or trait in one block
  // when there is one to be made, else a unit of its own.
  template <typename H, typename... A>
  void Own(Frame& top, A&&... args) {
    if (top.kind == FrameKind::kNewProperty && Parent().unit_kind == kCompositeKind) {
      top.property = PropertyHolder::With<H>(*top.name, std::forward<A>(args)...);
      top.owned.reset();
      top.unit = &top.property->GetValue();
      AdoptName(top.property->GetName());
    } else if (top.kind == FrameKind::kNewTrait) {
      top.trait = TraitHolder::With<H>(*top.name, std::forward<A>(args)...);
      top.owned.reset();
      top.unit = &top.trait->MutableValue();
      AdoptName(top.trait->GetName());
    } else {
      top.owned = std::make_unique<Object<H>>(std::forward<A>(args)...);
      top.property.reset();
      top.trait.reset();
      top.unit = top.owned.get();
    }
    top.unit_kind = kKindOf<H>;
    Object<H>& made = static_cast<Object<H>&>(*top.unit);
    top.traits = &made.TraitsForBuilding();
    Adopt(made);
  }

  // Sets a new property into `unit`, a composite of the tree being made. Most composites get
  // more than one: the first comes with room for a few.
  static void SetProperty(Construction::Unit& unit, std::unique_ptr<Construction::Property> property) {
    CompositeValueHolder& holder = static_cast<Object<CompositeValueHolder>&>(unit).ValueForBuilding();
    if (holder.Properties().empty()) holder.Reserve(kFirstPropertyRoom);
    holder.Set(std::move(property));
  }
  static constexpr size_t kFirstPropertyRoom = 4;

  // The traits of the unit of `frame`, which is in memory.
  static TraitsHolder& TraitsOf(Frame& frame) {
    if (frame.traits == nullptr) {
      frame.traits = &::Lyx::Detail::WithObject(*frame.unit, [](const auto& object) -> TraitsHolder& {
        return const_cast<std::remove_cvref_t<decltype(object)>&>(object).TraitsForBuilding();
      });
    }
    return *frame.traits;
  }

  // Joins a unit just made to the arena and registers what it holds outside it.
  template <typename H>
  void Adopt(Object<H>& unit) {
    if (arena_ == nullptr) return;
    ::Lyx::Detail::UnitArenaAccess::Join(unit);
    H& value = unit.ValueForBuilding();
    if constexpr (std::is_same_v<H, ComplexValueHolder<Common::String>>) {
      // An arena text needs none: the string made from it, if any, is freed with the arena.
      if (!value.TextInArena() && value.Get().capacity() > Common::String().capacity()) AddCleanup(value);
    } else if constexpr (std::is_same_v<H, ComplexValueHolder<ByteArray>>) {
      if (value.Get().capacity() != 0) AddCleanup(value);
    } else if constexpr (std::is_same_v<H, ComplexValueHolder<Common::Error>>) {
      AddCleanup(value);
    }
  }
  // A holder's copy of a name whose text does not fit inside it.
  void AdoptName(const StaticName& name) {
    if (arena_ == nullptr || !name.OwnsText() || FitsInside(name)) return;
    AddCleanup(const_cast<StaticName&>(name));
  }
  template <typename T>
  void AddCleanup(T& object) {
    ::Lyx::Detail::AddArenaCleanup(arena_, &object, [](void* cleaned) { static_cast<T*>(cleaned)->~T(); });
  }

  template <typename H>
  static constexpr uint32_t kKindOf = ::Lyx::Detail::kInMemoryTagOf<H> - 1;

  template <typename H, typename... A>
  void PlaceUnit(A&&... args) {
    const auto make = [&]() -> std::unique_ptr<Construction::Unit> {
      std::unique_ptr<Object<H>> made = std::make_unique<Object<H>>(std::forward<A>(args)...);
      Adopt(*made);
      return made;
    };
    constexpr uint32_t made_kind = kKindOf<H>;
    Frame& top = Top();
    if (top.unit == nullptr) {
      Own<H>(top, std::forward<A>(args)...);
      return;
    }
    const uint32_t kind = top.unit_kind;
    switch (top.kind) {
      case FrameKind::kRoot:
      case FrameKind::kNewProperty:
      case FrameKind::kNewTrait:
      case FrameKind::kNewElement:
        if (kind == kNilKind) {
          // A nil unit stands for a value still to come: the new unit takes its place.
          Own<H>(top, std::forward<A>(args)...);
          return;
        }
        if (top.kind == FrameKind::kRoot && kind != kArrayKind) return;  // the root already has its value
        PushNewElement(make(), made_kind);
        return;
      case FrameKind::kExistingProperty: {
        if (kind == kNilKind) {
          // Set over the existing nil property at this frame's End.
          std::unique_ptr<Construction::Unit> value = make();
          top.kind = FrameKind::kNewProperty;
          top.unit = value.get();
          top.traits = nullptr;
          top.unit_kind = made_kind;
          top.owned = std::move(value);
          return;
        }
        const std::unique_ptr<Construction::Unit> value = make();
        if (kind < kFirstContainerKind) Assign(*top.unit, *value, factory_);
        return;
      }
      case FrameKind::kExistingArray: {
        if (top.next >= top.count) {
          PushNewElement(make(), made_kind);
          return;
        }
        Construction::Unit* element = GetArrayElement(*top.unit, top.next);
        ++top.next;
        const uint32_t element_kind = element != nullptr ? GetValueTypeIndex(*element) : kNoKind;
        Push(nullptr, FrameKind::kExistingElement, nullptr, element, element_kind);
        const std::unique_ptr<Construction::Unit> value = make();
        if (element != nullptr && element_kind < kFirstContainerKind) Assign(*element, *value, factory_);
        return;
      }
      case FrameKind::kExistingElement:
        PushNewElement(make(), made_kind);
        return;
    }
  }

  const Direct& factory_;
  ::Lyx::Detail::UnitArena* arena_;
  // Frames [0, depth_) are open; those past them hold nothing. One per level, so at most
  // kMaxByteFormNesting + 1.
  static constexpr size_t kFirstFrameRoom = 16;
  std::vector<Frame> frames_;
  size_t depth_ = 1;
  std::unique_ptr<Construction::Unit> pending_;
};

}  // namespace

void UnitToBinary(const View::Unit& unit, ByteArray& bytes) {
  if (unit.InMemoryTag() != 0) {
    DirectWriter writer(bytes);
    writer.Unit(unit);
    writer.Finish();
    return;
  }
  BlobWriter writer(bytes);
  BinaryDataProvider provider(writer);
  WalkValueFirstGuide guide;
  WalkHierarchy(unit, guide, provider);
}

void Follow(const uint8_t* data, size_t size, UnitWalker& walker) {
  ByteFormReader<UnitWalker>(data, size, walker).Run();
}

std::unique_ptr<Construction::Unit> UnitFromBinary(const ByteArray& bytes, const Construction::UnitFactory& factory) {
  if (bytes.empty()) return nullptr;
  if (typeid(factory) == typeid(Direct)) {
    // The tree lives in one arena that its root owns; until then, the arena goes with a failure.
    struct ArenaOwner {
      ::Lyx::Detail::UnitArena* arena;
      ~ArenaOwner() { ::Lyx::Detail::DeleteUnitArena(arena); }
    } owner{bytes.size() >= kArenaFromBytes ? ::Lyx::Detail::NewUnitArena() : nullptr};
    std::unique_ptr<Construction::Unit> root;
    {
      const ::Lyx::Detail::UnitArenaScope scope(owner.arena);
      DirectBuilder builder(static_cast<const Direct&>(factory), owner.arena);
      ByteFormReader<DirectBuilder> reader(bytes.data(), bytes.size(), builder);  // keeps the names
      reader.Run();
      root = builder.Result();
    }
    if (root != nullptr && owner.arena != nullptr) {
      ::Lyx::Detail::WithObject(*root, [](const auto& object) {
        ::Lyx::Detail::UnitArenaAccess::MakeRoot(const_cast<std::remove_cvref_t<decltype(object)>&>(object));
      });
      ::Lyx::Detail::SealUnitArena(std::exchange(owner.arena, nullptr));
    }
    return root;
  }
  UnitAccumulator accumulator(factory);
  BoundedBuildingWalker walker(accumulator);
  Follow(bytes.data(), bytes.size(), walker);
  return accumulator.Result();
}

}  // namespace Lyx::Util
