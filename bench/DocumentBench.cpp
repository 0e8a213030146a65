// Build time of data documents from memory: a flat document of many same-named
// elements and a layout-like document, as XML (UTF-8, UTF-16) and in the binary
// form, name-keyed and hash-keyed. Run: build/bench/bench_documentbench
#include <cstdint>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <boost/make_shared.hpp>

#include "engine/core/TextUtils.h"
#include "engine/core/XmlElement.h"
#include "engine/core/XmlHashedElement.h"
#include "engine/core/XmlLoader.h"
#include "host/Utf.h"

namespace {

struct Node {
  std::wstring name;
  std::vector<std::pair<std::wstring, std::wstring>> attributes;
  std::wstring text;
  std::vector<Node> children;
};

std::wstring toXml(const Node& node, int depth) {
  std::wstring out = std::wstring(static_cast<size_t>(depth), L'\t') + L"<" + node.name;
  for (const auto& a : node.attributes) out += L" " + a.first + L"=\"" + a.second + L"\"";
  if (node.text.empty() && node.children.empty()) return out + L"/>\n";
  out += L">" + node.text;
  if (!node.children.empty()) {
    out += L"\n";
    for (const auto& c : node.children) out += toXml(c, depth + 1);
    out += std::wstring(static_cast<size_t>(depth), L'\t');
  }
  return out + L"</" + node.name + L">\n";
}

void putU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void putText(std::string& out, const std::wstring& text) {
  const std::string units = host::wideToUtf16le(text);
  putU32(out, static_cast<uint32_t>(units.size() / 2));
  out += units;
}
void putNode(std::string& out, const Node& node, bool hashed) {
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

Node flatDocument(int count) {
  Node root{L"Items", {}, L"", {}};
  for (int i = 0; i < count; ++i) root.children.push_back(Node{L"item", {{L"id", std::to_wstring(i)}, {L"value", L"12.5"}}, L"", {}});
  return root;
}

// A screen layout: panels of controls with the usual attributes, a few texts.
Node layoutDocument() {
  static const wchar_t* const kinds[] = {L"Picture", L"Button", L"Text", L"CheckButton", L"ProgressBar"};
  Node root{L"Layout", {{L"Width", L"800"}, {L"Height", L"600"}}, L"", {}};
  for (int p = 0; p < 12; ++p) {
    Node panel{L"Panel", {{L"Name", L"panel" + std::to_wstring(p)}, {L"Pos", L"10 20"}, {L"Deep", L"0.5"}}, L"", {}};
    for (int c = 0; c < 20; ++c) {
      Node control{kinds[c % 5],
                   {{L"Name", L"control" + std::to_wstring(c)},
                    {L"Pos", std::to_wstring(c * 10) + L" " + std::to_wstring(p * 8)},
                    {L"Size", L"64 32"},
                    {L"Texture", L"textures/ui/button_" + std::to_wstring(c) + L".png"},
                    {L"Color", L"FFFFFFFF"},
                    {L"RenderType", L"0x200"},
                    {L"Visible", L"1"}},
                   c % 5 == 2 ? L"A caption of some length" : L"",
                   {}};
      if (c % 5 == 1) control.children.push_back(Node{L"Sound", {{L"Click", L"button_click"}}, L"", {}});
      panel.children.push_back(control);
    }
    root.children.push_back(panel);
  }
  return root;
}

enum Form { XmlUtf8, XmlUtf16, Binary };

std::string bytesOf(const Node& root, Form form, bool hashed) {
  const std::wstring xml = L"<?xml version=\"1.0\"?>\n" + toXml(root, 0);
  if (form == XmlUtf8) return host::wideToUtf8(xml);
  if (form == XmlUtf16) return host::wideToUtf16le(xml, true);
  std::string out(">");
  putNode(out, root, hashed);
  return out;
}

template <class Element>
void buildLoop(benchmark::State& state, const std::string& bytes) {
  std::string error;
  for (auto _ : state) {
    auto document = boost::make_shared<Element>();
    if (!Engine::buildDocument(*document, bytes.data(), bytes.size(), error)) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(document.get());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}

template <class Element, Form form>
void BM_Flat(benchmark::State& state) {
  const std::string bytes = bytesOf(flatDocument(static_cast<int>(state.range(0))), form,
                                    std::is_same<Element, Engine::cXmlHashedElement>::value);
  buildLoop<Element>(state, bytes);
}

template <class Element, Form form>
void BM_Layout(benchmark::State& state) {
  const std::string bytes = bytesOf(layoutDocument(), form, std::is_same<Element, Engine::cXmlHashedElement>::value);
  buildLoop<Element>(state, bytes);
}

using Named = Engine::cXmlElement;
using Hashed = Engine::cXmlHashedElement;

BENCHMARK_TEMPLATE(BM_Flat, Named, XmlUtf8)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Flat, Named, XmlUtf16)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Flat, Named, Binary)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Flat, Hashed, XmlUtf8)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Flat, Hashed, XmlUtf16)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Flat, Hashed, Binary)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Layout, Named, XmlUtf8)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_Layout, Named, XmlUtf16)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_Layout, Named, Binary)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_Layout, Hashed, XmlUtf8)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_Layout, Hashed, XmlUtf16)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_Layout, Hashed, Binary)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
