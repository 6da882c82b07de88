// The callback of reports: one call per reported object, with the delegates that let a request
// share a reader somebody else owns.
//
//   class Counter final : public Zud::WrappedReportReader {
//     void ReadObject(const Lyx::View::Unit&) override { ++seen_; }
//   };
//   post_office.Report(CORE_ENTRY_POINT(), view, counter.GetReportReader(), handler);
#pragma once
#include <memory>

#include "enterprise/common/lyx/forward.h"

namespace Lyx {
class Unit;
}  // namespace Lyx

namespace Zud {

// Called on the data-management layer's threads, one object at a time. May throw
// Common::Error, which ends the read with it.
class ReportReader {
 public:
  ReportReader() = default;
  ReportReader(const ReportReader&) = delete;
  ReportReader& operator=(const ReportReader&) = delete;
  virtual ~ReportReader() = default;

  // One reported object; `object` is valid only during the call.
  virtual void ReadObject(const Lyx::View::Unit& object) = 0;
  // The object at the handle, kept alive for the call, given to ReadObject. A handle without a
  // unit throws the handle's missing-unit error.
  virtual void ReadObjectHandle(const Lyx::Unit& object);
};

// Forwards every object to a reader it does not own, which must outlive it.
class ReportReaderDelegate final : public ReportReader {
 public:
  explicit ReportReaderDelegate(ReportReader& target) : target_(target) {}
  void ReadObject(const Lyx::View::Unit& object) override { target_.ReadObject(object); }

 private:
  ReportReader& target_;
};

// A reader that hands requests a shared delegate of itself, so they never own the reader.
// NOTE: the delegate still reaches the reader while a request holds it; a derived reader
// cancels its requests and waits for their end before it is destroyed.
class WrappedReportReader : public ReportReader {
 public:
  WrappedReportReader() : delegate_(std::make_shared<ReportReaderDelegate>(*this)) {}

  // What to pass where a request takes a shared report reader.
  std::shared_ptr<ReportReaderDelegate> GetReportReader() const { return delegate_; }

 private:
  std::shared_ptr<ReportReaderDelegate> delegate_;
};

}  // namespace Zud
