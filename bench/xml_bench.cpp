// Loading and saving a registry-like XML text of about 1 MB through memory files, against
// pugixml and libxml2 loading and saving the same text in memory.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_registry.h"
#include "bench/malloc_count.h"
#include "bench/xml_peers.h"
#include "core/common/registry/linux/reg_items.h"
#include "core/file/memfile.h"
#include "core/xml/xml.h"
#include "enterprise/common/strings/utf8.h"

namespace {

// Times the module's XML loading and saving beside two peers over one shared document, built on
// first use and kept for the rest of the run. Registry1Mb builds a tag tree, saves it to bytes and
// counts its tags. The load cases parse those bytes; the module's save case writes the tree
// itself, while the peers first parse the bytes into documents of their own. The loops run through
// CountPerElement, so the bytes, the tree and the element count must describe the same document
// for the figures to compare.
struct RegistryText {
  std::string bytes;              // the text as the registry writes it
  std::unique_ptr<XmlTag> tree;   // the same document, as the registry calls built it
  size_t elements = 0;
};

// Reports the C allocator's calls per element of the loop that `run` makes.
template <typename Run>
void CountPerElement(benchmark::State& state, const RegistryText& text, Run run) {
  // Everything `run` does is counted, so callers do their one-time preparation before the call.
  // For example, 320,000 calls in 10 iterations over 16,000 elements come out as 2 per element.
  const uint64_t before = Bench::MallocCount();
  run();
  // Read after the loop has run, when the count is final; the check below keeps a run with no
  // iterations from dividing by zero.
  const double iterations = static_cast<double>(state.iterations());
  if (iterations > 0)
    state.counters["mallocs_per_element"] =
        static_cast<double>(Bench::MallocCount() - before) / iterations / static_cast<double>(text.elements);
}

// Keys Job0 ... with a dozen values each and a nested key of limits, as a registry file of
// backup jobs holds them, written with indentation and byte-order mark: about 1 MB.
const RegistryText& Registry1Mb() {
  static const RegistryText text = [] {
    RegistryText made;
    auto root = Registry::NewRegistryTag(u"Jobs");
    for (int i = 0; i < 1350; ++i) {
      const Common::String n = Common::MakeU16String(std::to_string(i).c_str());
      XmlTag* job = Registry::NewKeyTag(*root, u"Job" + n);
      auto value = [](XmlTag& key, const Common::String& name, const char16_t* type, const Common::String& text) {
        XmlTag* v = Registry::NewValueTag(key, name);
        v->setString("type", type);
        // The double quotes become part of the content: 22:00-06:00 is stored with a quote at
        // either end.
        v->Text[0] = u"\"" + text + u"\"";
      };
      value(*job, u"Count", u"Tdword", n);
      value(*job, u"Destination", u"TString", u"smb://server/share/Backups/Machine " + n);
      value(*job, u"Enabled", u"Tdword", u"1");
      value(*job, u"Id", u"TTypedBinaryValue", u"00000001;AQIDBAUGBwgJCgsMDQ4PEA==");
      // A bare < or & is not allowed in XML text, so this value makes the writers escape and the
      // parsers unescape in every job.
      value(*job, u"Label", u"TString", u"Daily backup <" + n + u"> & more");
      value(*job, u"Sources", u"TMultiString", u"/home\n/etc\n/var/lib/data " + n);
      // Even job 0 gives 12345678900, more than 32 bits can hold.
      value(*job, u"Size", u"Tqword", u"1234567890" + n);
      XmlTag* limits = Registry::NewKeyTag(*job, u"Limits");
      value(*limits, u"Bandwidth", u"Tdword", u"1024");
      value(*limits, u"Keep", u"Tdword", u"30");
      value(*limits, u"Window", u"TString", u"22:00-06:00");
    }
    std::unique_ptr<Common::MemoryFile> file(Common::CreateMemoryFile());
    XmlTag* const tree = root.get();
    SaveXml(tree, file.get(), kXmlIndent | kXmlByteOrderMark);
    made.bytes.assign(static_cast<const char*>(file->GetData()), file->GetSize());
    made.tree = std::move(root);
    // Walks the tree with an explicit stack: each pass pops one tag, pushes its children and adds
    // one to the count, the root included. The calls above return 12 tags per job (the job, 7
    // values, Limits and its 3 values), so 1,350 jobs give 16,200 tags below the root.
    for (std::vector<const XmlTag*> pending{made.tree.get()}; !pending.empty(); ++made.elements) {
      const XmlTag* tag = pending.back();
      pending.pop_back();
      pending.insert(pending.end(), tag->Children.begin(), tag->Children.end());
    }
    return made;
  }();
  return text;
}

size_t Bytes(const RegistryText& text) { return text.bytes.size(); }

[[maybe_unused]] const bool kLoad = Bench::RegisterCase<RegistryText>(
    "XmlLoad", {{"registry1mb", &Registry1Mb, &Bytes}},
    {
        {"module",
         [](benchmark::State& state, const RegistryText& text) {
           std::unique_ptr<Common::MemoryFile> file(Common::CreateMemoryFile());
           Write(*file, text.bytes.data(), text.bytes.size());
           CountPerElement(state, text, [&] {
             for (auto _ : state) {
               // The file is filled once and read in every pass, so each pass must go back to the
               // start before it loads.
               file->Rewind();
               XmlTag* root = nullptr;
               uint32_t line = 0, column = 0;
               if (!LoadXml(root, file.get(), line, column)) state.SkipWithError("the text does not load");
               // The caller owns the loaded tree. Freeing it here is part of the timed work, as it
               // is in the peers' Load functions; a root still null is harmless to delete.
               delete root;
             }
           });
         }},
        {"pugixml",
         [](benchmark::State& state, const RegistryText& text) {
           CountPerElement(state, text, [&] {
             for (auto _ : state) benchmark::DoNotOptimize(Bench::XmlPeer::PugiLoad(text.bytes));
           });
         }},
        {"libxml2",
         [](benchmark::State& state, const RegistryText& text) {
           CountPerElement(state, text, [&] {
             for (auto _ : state) benchmark::DoNotOptimize(Bench::XmlPeer::Libxml2Load(text.bytes));
           });
         }},
    });

[[maybe_unused]] const bool kSave = Bench::RegisterCase<RegistryText>(
    "XmlSave", {{"registry1mb", &Registry1Mb, &Bytes}},
    {
        {"module",
         [](benchmark::State& state, const RegistryText& text) {
           XmlTag* const tree = text.tree.get();
           CountPerElement(state, text, [&] {
             for (auto _ : state) {
               // A new file in each pass keeps one save from reusing the buffer of the one before,
               // and its allocations count towards the figure.
               std::unique_ptr<Common::MemoryFile> file(Common::CreateMemoryFile());
               SaveXml(tree, file.get(), kXmlIndent | kXmlByteOrderMark);
               benchmark::DoNotOptimize(file->GetSize());
             }
           });
         }},
        {"pugixml",
         [](benchmark::State& state, const RegistryText& text) {
           // Parsed before the counted loop, so only saving is timed.
           const Bench::XmlPeer::PugiDocument document(text.bytes);
           CountPerElement(state, text, [&] {
             for (auto _ : state) benchmark::DoNotOptimize(document.Save());
           });
         }},
        {"libxml2",
         [](benchmark::State& state, const RegistryText& text) {
           const Bench::XmlPeer::Libxml2Document document(text.bytes);
           CountPerElement(state, text, [&] {
             for (auto _ : state) benchmark::DoNotOptimize(document.Save());
           });
         }},
    });

}  // namespace
