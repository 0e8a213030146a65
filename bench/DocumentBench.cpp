// Build time of data documents against a raw expat parse of the same bytes: a
// generated 10 MB layout (93,000 nested elements, 4-8 attributes each, about a
// tenth of the texts non-ASCII) as XML in UTF-8 and UTF-16 and in the binary form,
// name-keyed and hash-keyed. Ends with the ratios. Run: build/bench/bench_documentbench
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <boost/make_shared.hpp>
#include <expat.h>

#include "engine/core/TextUtils.h"
#include "engine/core/XmlElement.h"
#include "engine/core/XmlHashedElement.h"
#include "engine/core/XmlLoader.h"
#include "host/Utf.h"
#include "bench/RatioReporter.h"

namespace {

// One tree in memory from which every form is written, so all benchmarks parse the same content.
struct Node {
  std::wstring name;
  std::vector<std::pair<std::wstring, std::wstring>> attributes;
  std::wstring text;
  std::vector<Node> children;
};

// Writes names, values and texts without escaping, so they must not contain markup characters or
// quotes; the generated ones do not. A node with neither text nor children becomes a self-closing
// tag.
void appendXml(std::wstring& out, const Node& node, int depth) {
  out.append(static_cast<size_t>(depth), L'\t');
  out += L"<" + node.name;
  for (const auto& a : node.attributes) out += L" " + a.first + L"=\"" + a.second + L"\"";
  if (node.text.empty() && node.children.empty()) {
    out += L"/>\n";
    return;
  }
  out += L">" + node.text;
  if (!node.children.empty()) {
    out += L"\n";
    for (const auto& c : node.children) appendXml(out, c, depth + 1);
    out.append(static_cast<size_t>(depth), L'\t');
  }
  out += L"</" + node.name + L">\n";
}

// Low byte first on any host: 0x01020304 is written as 04 03 02 01.
void putU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
// The length counts 16-bit units, not bytes, and no terminator follows: "Pos" is a 3 and then six
// bytes.
void putText(std::string& out, const std::wstring& text) {
  const std::string units = host::wideToUtf16le(text);
  putU32(out, static_cast<uint32_t>(units.size() / 2));
  out += units;
}
// Order matters here: attributes, then children, then the node's own text. A node's name is
// written by its parent just ahead of it, so the root's name does not appear in the binary form.
void putNode(std::string& out, const Node& node, bool hashed) {
  // The hashed form replaces element and attribute names with four-byte hashes; values and texts
  // stay as they are.
  auto name = [&](const std::wstring& n) { hashed ? putU32(out, Engine::hashString(n)) : putText(out, n); };
  putU32(out, static_cast<uint32_t>(node.attributes.size()));
  for (const auto& a : node.attributes) {
    name(a.first);
    putText(out, a.second);
  }
  putU32(out, static_cast<uint32_t>(node.children.size()));
  for (const auto& c : node.children) {
    name(c.name);
    putNode(out, c, hashed);
  }
  putText(out, node.text);
}

// Screens of panels of controls, with the attributes a layout carries; every tenth
// value or caption is non-ASCII.
Node layoutDocument() {
  static const wchar_t* const kinds[] = {L"Picture", L"Button", L"Text", L"CheckButton", L"ProgressBar", L"Edit"};
  static const wchar_t* const words[] = {L"Zäune über Brücken", L"Ферма у реки", L"café crème", L"Żuraw łąki"};
  static const int attributeCounts[] = {4, 5, 6, 7, 8, 8, 7, 8, 7};
  unsigned serial = 0;
  // The shared counter turns every tenth call into a non-ASCII value: call 10 takes words[1], call
  // 40 wraps round to words[0]. It also advances for attributes that are cut off below.
  auto value = [&serial](const std::wstring& ascii) {
    return ++serial % 10 == 0 ? std::wstring(words[serial / 10 % 4]) + L" " + ascii : ascii;
  };
  Node root{L"Layout", {{L"Width", L"800"}, {L"Height", L"600"}, {L"Name", L"levels"}, {L"Deep", L"0"}}, L"", {}};
  // 62 screens of 30 panels of 49 controls make 91,140 controls; with the 1,860 panels, the
  // screens and the root that is 93,063 elements.
  for (int s = 0; s < 62; ++s) {
    Node screen{L"Screen", {{L"Name", L"screen" + std::to_wstring(s)}, {L"Pos", L"0 0"}, {L"Size", L"800 600"},
                            {L"Music", L"music/theme_" + std::to_wstring(s % 7) + L".ogg"}}, L"", {}};
    for (int p = 0; p < 30; ++p) {
      Node panel{L"Panel", {{L"Name", L"panel" + std::to_wstring(p)}, {L"Pos", L"10 20"}, {L"Deep", L"0.5"},
                            {L"Size", L"320 200"}, {L"Visible", L"1"}}, L"", {}};
      for (int c = 0; c < 49; ++c) {
        // A running number over the whole document. Screen 1, panel 2, control 3 gives (30 + 2) *
        // 49 + 3 = 1571, which picks kinds[5], an Edit, and attributeCounts[5], 8 attributes.
        const int i = (s * 30 + p) * 49 + c;
        const std::pair<std::wstring, std::wstring> all[] = {
            {L"Name", value(L"control" + std::to_wstring(c))},
            {L"Pos", std::to_wstring(c * 10) + L" " + std::to_wstring(p * 8)},
            {L"Size", L"64 32"},
            {L"Texture", value(L"textures/ui/button_" + std::to_wstring(c) + L".png")},
            {L"Color", L"FFFFFFFF"},
            {L"RenderType", L"0x200"},
            {L"Visible", L"1"},
            {L"Hint", value(L"Hint for control " + std::to_wstring(i))},
        };
        Node control{kinds[i % 6], {}, c % 6 == 2 ? value(L"A caption of some length") : L"", {}};
        // Keeps the first 4 to 8 of the list, so each control has Name, Pos, Size and Texture, and
        // Hint appears only on those with all eight.
        control.attributes.assign(all, all + attributeCounts[i % 9]);
        panel.children.push_back(std::move(control));
      }
      screen.children.push_back(std::move(panel));
    }
    root.children.push_back(std::move(screen));
  }
  return root;
}

enum Form { XmlUtf8, XmlUtf16, BinaryNamed, BinaryHashed };

// Builds each form on first request and keeps it. The reference stays valid when other forms are
// added, because std::map does not move its entries.
const std::string& bytesOf(Form form) {
  static std::map<Form, std::string> cache;
  auto found = cache.find(form);
  if (found != cache.end()) return found->second;
  static const Node root = layoutDocument();
  std::string bytes;
  if (form == XmlUtf8 || form == XmlUtf16) {
    std::wstring xml = L"<?xml version=\"1.0\"?>\n";
    appendXml(xml, root, 0);
    bytes = form == XmlUtf8 ? host::wideToUtf8(xml) : host::wideToUtf16le(xml, true);
  } else {
    // The binary form opens with this byte, where the XML forms open with a declaration.
    bytes = ">";
    putNode(bytes, root, form == BinaryHashed);
  }
  return cache[form] = std::move(bytes);
}

// The plain library: expat reading the same bytes, counting elements and attributes.
template <Form form>
void RawExpat(benchmark::State& state) {
  // Fetched before the loop, so generating the document is not timed.
  const std::string& bytes = bytesOf(form);
  struct Counts {
    size_t elements = 0, attributes = 0;
  } counts;
  for (auto _ : state) {
    // Reset for each parse, so the reported counts describe one document and not the sum of all
    // iterations.
    counts = Counts();
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUserData(parser, &counts);
    XML_SetElementHandler(
        parser,
        [](void* data, const XML_Char*, const XML_Char** attributes) {
          auto* c = static_cast<Counts*>(data);
          ++c->elements;
          // expat passes names and values alternately and ends the list with a null pointer, hence
          // the step of two.
          for (const XML_Char** a = attributes; *a != nullptr; a += 2) ++c->attributes;
        },
        nullptr);
    if (XML_Parse(parser, bytes.data(), static_cast<int>(bytes.size()), XML_TRUE) != XML_STATUS_OK)
      state.SkipWithError("expat failed");
    XML_ParserFree(parser);
  }
  state.counters["elements"] = double(counts.elements);
  state.counters["attributes"] = double(counts.attributes);
  state.counters["MB"] = double(bytes.size()) / 1e6;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}

template <class Element, Form form>
void Build(benchmark::State& state) {
  const std::string& bytes = bytesOf(form);
  std::string error;
  for (auto _ : state) {
    auto document = boost::make_shared<Element>();
    // Each iteration fills a new, empty document, so nothing carries over from the previous build.
    if (!Engine::buildDocument(*document, bytes.data(), bytes.size(), error)) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(document.get());
    // The tree's teardown is part of a document's life, and of the time.
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}

using Named = Engine::cXmlElement;
using Hashed = Engine::cXmlHashedElement;

// The template arguments as spelled here become part of the benchmark names, which main uses to
// look up results; renaming an alias or a form means changing the strings there too.
BENCHMARK_TEMPLATE(RawExpat, XmlUtf8)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(RawExpat, XmlUtf16)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(Build, Named, XmlUtf8)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(Build, Named, XmlUtf16)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(Build, Named, BinaryNamed)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(Build, Hashed, XmlUtf8)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(Build, Hashed, XmlUtf16)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(Build, Hashed, BinaryHashed)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter r(benchmark::ConsoleReporter::OO_None);
  benchmark::RunSpecifiedBenchmarks(&r);
  // Each XML build is set against expat on the same encoding. Expat has no run on the binary
  // forms, so these are compared with the XML build of the same element type.
  const std::string u8 = "RawExpat<XmlUtf8>", u16 = "RawExpat<XmlUtf16>";
  r.ratio("name-keyed build, UTF-8 / raw expat:", "Build<Named, XmlUtf8>", u8);
  r.ratio("name-keyed build, UTF-16 / raw expat:", "Build<Named, XmlUtf16>", u16);
  r.ratio("hash-keyed build, UTF-8 / raw expat:", "Build<Hashed, XmlUtf8>", u8);
  r.ratio("hash-keyed build, UTF-16 / raw expat:", "Build<Hashed, XmlUtf16>", u16);
  r.ratio("name-keyed: XML (UTF-8) build / binary build:", "Build<Named, XmlUtf8>", "Build<Named, BinaryNamed>");
  r.ratio("hash-keyed: XML (UTF-8) build / binary build:", "Build<Hashed, XmlUtf8>", "Build<Hashed, BinaryHashed>");
  benchmark::Shutdown();
  return 0;
}
