// Defaults of the directory interfaces and the shared name blocks of entry identifiers.
#include "core/include/file/dir.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// The unsupported default of the directory header: replaces whatever was pending.
void ReportUnsupported(file_object& object, const Common::ErrorLocation& location) {
  object.error = FileError::Make(FileError::kNotSupported, location);
}

size_t NameLength(const char16_t* name) {
  size_t length = 0;
  while (name[length] != 0) ++length;
  return length;
}

}  // namespace

// One allocation: the header, the UTF-16 name with its NUL, then the local bytes.
struct the_identifier::NameBlock {
  // The number of identifiers sharing the block; the_identifier's destructor frees a heap block
  // when it reaches 0.
  std::atomic<uint64_t> count;
  // Points into this same allocation, behind the name's NUL, or is null without local bytes. It is
  // never freed on its own.
  const char* local;
  // Must stay the last member: the allocation runs on past its single declared element to hold the
  // whole name and the local bytes.
  char16_t name[1];
};

namespace {

// Shared by every identifier without a name and local bytes; its own reference keeps it.
the_identifier::NameBlock g_empty_block{{1}, nullptr, {0}};

}  // namespace

// For the name "ab" with 3 local bytes, `length` is 2, `name_bytes` is 6 and the block takes
// offsetof(name) + 9 bytes, with the local bytes starting 6 bytes into the name area. They get no
// terminator, so `count` must include one if they are to be read as a C string.
the_identifier::the_identifier(const char16_t* name, const void* local_bytes, size_t count) {
  const size_t length = name == nullptr ? 0 : NameLength(name);
  // A null name counts as an empty one. An empty name with a nonzero `count` still gets a block of
  // its own.
  if (length == 0 && count == 0) {
    g_empty_block.count.fetch_add(1, std::memory_order_relaxed);
    block_ = &g_empty_block;
    return;
  }
  const size_t name_bytes = (length + 1) * sizeof(char16_t);
  const size_t total = offsetof(NameBlock, name) + name_bytes + count;
  void* memory = std::malloc(total);
  if (memory == nullptr) throw std::bad_alloc();
  auto* block = static_cast<NameBlock*>(memory);
  // Memory from malloc holds no atomic object yet, so the counter is constructed in place; the
  // destructor ends it explicitly before calling free.
  new (&block->count) std::atomic<uint64_t>(1);
  if (length != 0) std::memcpy(block->name, name, length * sizeof(char16_t));
  block->name[length] = 0;
  char* local = reinterpret_cast<char*>(block->name) + name_bytes;
  // When `count` is given without bytes, the room is reserved but `local` stays null, so
  // GetLocalName reports no local name.
  if (count != 0 && local_bytes != nullptr) {
    std::memcpy(local, local_bytes, count);
    block->local = local;
  } else {
    block->local = nullptr;
  }
  block_ = block;
}

the_identifier::the_identifier(NameBlock* shared) noexcept : block_(shared) {
  // Relaxed order is enough for adding a reference, because the identifier being cloned keeps the
  // block alive meanwhile.
  block_->count.fetch_add(1, std::memory_order_relaxed);
}

the_identifier::~the_identifier() {
  // fetch_sub returns the value before the subtraction, so 1 means this was the last reference.
  // Acquire-release order makes the other threads' use of the block happen before it is freed.
  if (block_->count.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  // Only heap blocks reach 0: the empty block keeps a reference of its own.
  block_->count.~atomic();
  std::free(block_);
}

// The clone shares the block, so its name pointers stay valid after the original is destroyed.
// Null means there was no memory for the new object; ResolveSymLinks tests for that.
file_identifier* the_identifier::Clone() const { return new (std::nothrow) the_identifier(block_); }

const char16_t* the_identifier::GetName() const noexcept { return block_->name; }

const char* the_identifier::GetLocalName() const noexcept { return block_->local; }

// i_dir

i_dir* i_dir::Duplicate() { return nullptr; }

i_dir* i_dir::OpenSpecialDir(int) {
  ReportUnsupported(*this, COMMON_ERROR_LOCATION());
  return nullptr;
}

const char16_t* i_dir::GetFullPath() { return nullptr; }

uint32_t i_dir::GetFeatureFlags() { return 0x89; }

void i_dir::GetDriveSize(uint64_t* total, uint64_t* free, uint64_t* available) {
  // The outputs are cleared although the call fails, so a caller that ignores the error reads
  // zeros. Each pointer may be null.
  if (total != nullptr) *total = 0;
  if (free != nullptr) *free = 0;
  if (available != nullptr) *available = 0;
  ReportUnsupported(*this, COMMON_ERROR_LOCATION());
}

void i_dir::GetVolumeLabel(char16_t* buffer, uint32_t size) {
  // With a size of 0 there is no room even for the terminator, so the buffer is left alone.
  if (size != 0 && buffer != nullptr) buffer[0] = 0;
  ReportUnsupported(*this, COMMON_ERROR_LOCATION());
}

bool i_dir::IsPathSeparator(char16_t c) { return c == u'/' || c == u'\\'; }

char16_t i_dir::GetPathSeparator() { return u'\\'; }

bool i_dir::IsCaseSensitive() { return false; }

// The request is not read or changed; the caller learns of the refusal only from the error slot.
void i_dir::IOCTL(void*) { ReportUnsupported(*this, COMMON_ERROR_LOCATION()); }

void i_dir::EnableNotification(notification_sink*) { ReportUnsupported(*this, COMMON_ERROR_LOCATION()); }

// Unlike EnableNotification, this reports nothing and leaves a pending error in place.
void i_dir::RearmNotification() {}

// This default follows no link: it pairs the directory reopened as "." with a clone of `entry`, or
// with null when there is no entry.
std::pair<i_dir*, file_identifier*> i_dir::ResolveSymLinks(const file_identifier* entry) {
  i_dir* same = OpenDir(u".");
  // Tested before cloning, so that the failure from OpenDir stays in the slot for the caller.
  if (HasPendingFailure()) return {same, nullptr};
  if (entry == nullptr) return {same, nullptr};
  if (file_identifier* clone = entry->Clone(); clone != nullptr) return {same, clone};
  // The caller gets two nulls in this case, so the reopened directory has to be released here.
  delete same;
  error = FileError::Make(FileError::kOutOfMemory, COMMON_ERROR_LOCATION());
  return {nullptr, nullptr};
}

uint64_t i_dir::GetReserved1() { return 0; }

std::array<uint8_t, 16> i_dir::GetReserved2() { return {}; }

uint64_t i_dir::GetReserved3() { return 0; }

// i_dir::iterator

const char16_t* i_dir::iterator::GetExtraName() { return nullptr; }
const char16_t* i_dir::iterator::GetDisplayName() { return GetName(); }
uint64_t i_dir::iterator::GetExtraInfo() { return 0; }
uint64_t i_dir::iterator::GetAllocatedSize() { return GetSize(); }
// WriteItemChunks takes 0 as an unknown time and leaves the times chunk out when both modification
// and creation are 0.
uint64_t i_dir::iterator::GetModificationTime() { return 0; }
uint64_t i_dir::iterator::GetChangeTime() { return 0; }
uint64_t i_dir::iterator::GetCreationTime() { return 0; }
uint64_t i_dir::iterator::GetAccessTime() { return 0; }
// The backup writer reads this value as unknown and derives the attribute word from the entry
// type.
uint32_t i_dir::iterator::GetDOSAttributes() { return 0xFFFFFFFF; }
// Also read as unknown by the backup writer: only devices, links and the types numbered between
// them then get a record.
uint32_t i_dir::iterator::GetUnixMode() { return 0xFFFFFFFF; }
bool i_dir::iterator::IsHidden() { return false; }
uint32_t i_dir::iterator::GetUnixOwner() { return 0xFFFFFFFF; }
uint32_t i_dir::iterator::GetUnixGroup() { return 0xFFFFFFFF; }
uint32_t i_dir::iterator::GetAccessRights() { return 0; }
uint32_t i_dir::iterator::GetLinkCount() { return 1; }
uint32_t i_dir::iterator::GetDeviceMajor() { return 0; }
uint32_t i_dir::iterator::GetDeviceMinor() { return 0; }
uint32_t i_dir::iterator::GetReservedCount() { return 1; }
uint64_t i_dir::iterator::GetFileIndex() { return 0; }
// WriteRecord turns null into an empty target, which gives a link record of 24 bytes.
const char16_t* i_dir::iterator::GetSymLinkTarget() { return nullptr; }

// si_dir, ri_dir

si_dir* si_dir::OpenSpecialDir(int) {
  ReportUnsupported(*this, COMMON_ERROR_LOCATION());
  return nullptr;
}

ri_dir* ri_dir::OpenSpecialDir(int) {
  ReportUnsupported(*this, COMMON_ERROR_LOCATION());
  return nullptr;
}

// o_dir

void o_dir::CreateHardLink(const char16_t*, const char16_t*) { ReportUnsupported(*this, COMMON_ERROR_LOCATION()); }
void o_dir::CreateSymLink(const char16_t*, const char16_t*) { ReportUnsupported(*this, COMMON_ERROR_LOCATION()); }
void o_dir::SetAccessRights(const char16_t*, const access_rights*) {
  ReportUnsupported(*this, COMMON_ERROR_LOCATION());
}
void o_dir::SetDOSAttributes(const char16_t*, uint32_t) { ReportUnsupported(*this, COMMON_ERROR_LOCATION()); }
void o_dir::SetUnixPermissions(const char16_t*, uint32_t) { ReportUnsupported(*this, COMMON_ERROR_LOCATION()); }
void o_dir::SetUnixOwner(const char16_t*, uint32_t, uint32_t) { ReportUnsupported(*this, COMMON_ERROR_LOCATION()); }
void o_dir::CreateDeviceNode(const char16_t*, uint32_t, uint32_t, uint32_t, uint32_t) {
  ReportUnsupported(*this, COMMON_ERROR_LOCATION());
}
// SetFlagsByName and GetFlagsByName call IOCTL on an o_dir and return what it leaves in the error
// slot. With this default both fail, and GetFlagsByName does not touch its output.
void o_dir::IOCTL(void*) { ReportUnsupported(*this, COMMON_ERROR_LOCATION()); }

// rio_dir

rio_dir* rio_dir::Duplicate() { return OpenDir(u"."); }

rio_dir* rio_dir::OpenSpecialDir(int) {
  ReportUnsupported(*this, COMMON_ERROR_LOCATION());
  return nullptr;
}

void rio_dir::IOCTL(void*) { ReportUnsupported(*this, COMMON_ERROR_LOCATION()); }

// A rio_dir is itself an o_dir, so the ordinary open already gives a writable directory and only
// the pointer type changes.
o_dir* rio_dir::OpenDirForWriting(const char16_t* name) { return OpenDir(name); }

o_dir* rio_dir::OpenParentDirForWriting(const char16_t*& path) { return OpenParentDir(path); }
