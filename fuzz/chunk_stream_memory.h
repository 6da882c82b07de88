// Chunk streams in memory: a source over a list of chunks, a sink that collects the chunks a
// backup writes (with the size of every buffer submitted), and a recording callback.
#pragma once
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/common/error.h"
#include "core/common/file_object.h"
#include "core/file/chunk_stream.h"

namespace ChunkStreamMemory {

struct Chunk {
  uint8_t type = 0;
  std::string payload;
  std::vector<uint64_t> buffers;  // sizes of the buffers a writer submitted
};

// An input stream over bytes it owns.
class BytesFile : public i_file {
 public:
  explicit BytesFile(std::string bytes) : bytes_(std::move(bytes)) {}
  void Read(void* buffer, uint64_t size, uint64_t* done) override {
    *done = 0;
    if (HasPendingFailure()) return;
    const uint64_t left = bytes_.size() - at_;
    *done = size < left ? size : left;
    if (*done != 0) std::memcpy(buffer, bytes_.data() + at_, *done);
    at_ += *done;
  }

 private:
  std::string bytes_;
  uint64_t at_ = 0;
};

class Source : public ChunkSource {
 public:
  explicit Source(std::vector<Chunk> chunks) : chunks_(std::move(chunks)) {}
  std::unique_ptr<i_file> NextChunk(uint8_t* type) override {
    if (next_ == chunks_.size()) return nullptr;
    *type = chunks_[next_].type;
    return std::make_unique<BytesFile>(chunks_[next_++].payload);
  }
  size_t Delivered() const { return next_; }

 private:
  std::vector<Chunk> chunks_;
  size_t next_ = 0;
};

// Refuses chunks of `refused` (0x40003 in its error slot).
class Sink : public ChunkSink {
 public:
  explicit Sink(int refused = -1) : refused_(refused) {}
  std::unique_ptr<ChunkWriter> NewChunk(uint8_t type) override {
    if (type == refused_) {
      error = FileError::Make(FileError::kWriteFailed, COMMON_ERROR_LOCATION());
      return nullptr;
    }
    chunks.push_back(Chunk{type, {}, {}});
    return std::make_unique<Writer>(*this, chunks.size() - 1);
  }
  std::vector<Chunk> chunks;

 private:
  int refused_;
  class Writer : public ChunkWriter {
   public:
    Writer(Sink& sink, size_t index) : sink_(sink), index_(index) {}
    void Submit(std::unique_ptr<raw_data>& buffer) override {
      Chunk& chunk = sink_.chunks[index_];
      chunk.payload.append(reinterpret_cast<const char*>(buffer->Payload()), buffer->size);
      chunk.buffers.push_back(buffer->size);
    }

   private:
    Sink& sink_;
    size_t index_;
  };
};

// Records progress; cancels at the given question (0: never); answers AskOnError with `answer`.
class Callback : public OperationCallback {
 public:
  explicit Callback(uint32_t answer = 0, int cancel_at = 0) : answer_(answer), cancel_at_(cancel_at) {}
  void Progress(uint64_t bytes) override { progress.push_back(bytes); }
  bool IsCancelled() override { return cancel_at_ != 0 && ++asked_ >= cancel_at_; }
  uint32_t AskOnError(const Common::Error& error, const char16_t* path) override {
    ++questions;
    last_question = error;
    paths.push_back(path);
    return answer_;
  }
  std::vector<uint64_t> progress;
  int questions = 0;
  Common::Error last_question;
  std::vector<std::u16string> paths;

 private:
  uint32_t answer_;
  int cancel_at_;
  int asked_ = 0;
};

}  // namespace ChunkStreamMemory
