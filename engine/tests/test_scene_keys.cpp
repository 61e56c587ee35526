// docs/scene-format.md lists every key of the component blocks and the camera
// with how it is written, its default and what it does. These tests hold the
// page to the loader's key tables: a key documented that the loader does not
// read, a key the loader reads that is not documented, or a default, value
// or line that differs, fails here, and the message shows the tables as they
// should stand.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/scene_loader.h"

namespace {

using engine::SceneFileKey;

struct DocRow {
    std::string key, value, byDefault, doc;
    friend bool operator==(const DocRow&, const DocRow&) = default;
};
using Blocks = std::map<std::string, std::vector<DocRow>>;

std::string unticked(std::string cell) {
    if (cell.size() >= 2 && cell.front() == '`' && cell.back() == '`') return cell.substr(1, cell.size() - 2);
    return cell;
}

// The cells of a table row "| a | b | c |", trimmed (no cell holds a '|').
std::vector<std::string> cells(const std::string& line) {
    std::vector<std::string> out;
    std::string cell;
    std::istringstream in(line.substr(1));
    while (std::getline(in, cell, '|')) {
        const auto first = cell.find_first_not_of(' ');
        const auto last = cell.find_last_not_of(' ');
        out.push_back(first == std::string::npos ? std::string() : cell.substr(first, last - first + 1));
    }
    return out;
}

// The block tables of the page: under "### `BLOCK` block", the rows of
// "| key | value | default | what it does |".
Blocks documented(const std::string& page) {
    Blocks blocks;
    std::istringstream in(page);
    std::string line, block;
    while (std::getline(in, line)) {
        if (line.rfind("#", 0) == 0) {
            block.clear();
            if (line.rfind("### `", 0) == 0 && line.find("` block") != std::string::npos)
                block = line.substr(5, line.find('`', 5) - 5);
            continue;
        }
        if (block.empty() || line.rfind("| `", 0) != 0) continue;
        std::vector<std::string> c = cells(line);
        if (c.size() != 4) {
            ADD_FAILURE() << "a row of the " << block << " block that is not four cells: " << line;
            continue;
        }
        blocks[block].push_back({unticked(c[0]), c[1], unticked(c[2]), c[3]});
    }
    return blocks;
}

Blocks fromTables() {
    Blocks blocks;
    for (const SceneFileKey& k : engine::sceneFileKeys())
        blocks[std::string(k.block)].push_back(
            {std::string(k.key), std::string(k.value), k.byDefault, std::string(k.doc)});
    return blocks;
}

// The page's section as the tables write it, for the failure message.
std::string asMarkdown() {
    std::string out;
    std::string block;
    for (const SceneFileKey& k : engine::sceneFileKeys()) {
        if (k.block != block) {
            block = k.block;
            out += "\n### `" + block + "` block\n\n| key | value | default | what it does |\n|---|---|---|---|\n";
        }
        out += "| `" + std::string(k.key) + "` | " + std::string(k.value) + " | `" + k.byDefault + "` | " +
               std::string(k.doc) + " |\n";
    }
    return out;
}

std::string page() {
    std::ifstream in(std::string(SALON_DOCS) + "/scene-format.md");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(SceneKeysDocs, EveryKeyTheLoaderReadsIsDocumentedWithItsDefault) {
    const std::string text = page();
    ASSERT_FALSE(text.empty()) << "docs/scene-format.md not found under " << SALON_DOCS;
    const Blocks docs = documented(text);
    const Blocks tables = fromTables();
    bool same = true;
    for (const auto& [block, rows] : tables) {
        auto d = docs.find(block);
        if (d == docs.end()) {
            ADD_FAILURE() << "the " << block << " block is not documented";
            same = false;
            continue;
        }
        for (const DocRow& row : rows) {
            auto it =
                std::find_if(d->second.begin(), d->second.end(), [&](const DocRow& r) { return r.key == row.key; });
            if (it == d->second.end()) {
                ADD_FAILURE() << block << "." << row.key << " is read by the loader but not documented";
                same = false;
                continue;
            }
            EXPECT_EQ(it->byDefault, row.byDefault) << block << "." << row.key << ": the documented default differs";
            EXPECT_EQ(it->value, row.value) << block << "." << row.key << ": the documented value differs";
            EXPECT_EQ(it->doc, row.doc) << block << "." << row.key << ": the documented line differs";
            same = same && *it == row;
        }
        for (const DocRow& row : d->second)
            if (std::none_of(rows.begin(), rows.end(), [&](const DocRow& r) { return r.key == row.key; })) {
                ADD_FAILURE() << block << "." << row.key << " is documented but the loader has no such key";
                same = false;
            }
        EXPECT_EQ(d->second.size(), rows.size()) << "the " << block << " block";
        same = same && d->second == rows;
    }
    for (const auto& [block, rows] : docs)
        if (!tables.contains(block)) {
            ADD_FAILURE() << "the " << block << " block is documented but the loader has no such block";
            same = false;
        }
    if (!same) ADD_FAILURE() << "the key tables, as docs/scene-format.md should list them:\n" << asMarkdown();
}

// The check itself: a page that lacks a key, has one too many, or gives
// another default is caught.
TEST(SceneKeysDocs, ThePageReaderSeesEachRow) {
    const Blocks docs = documented(
        "### `sprite` block\n\n| key | value | default | what it does |\n|---|---|---|---|\n"
        "| `order` | integer | `0` | drawn over pictures of a lower order |\n"
        "| `size` | `[w, h]` | `[1, 1]` | drawn size |\n\n## Values\n| `x` | not | `a` | block |\n");
    ASSERT_EQ(docs.size(), 1u);
    const std::vector<DocRow> expected = {{"order", "integer", "0", "drawn over pictures of a lower order"},
                                          {"size", "`[w, h]`", "[1, 1]", "drawn size"}};
    EXPECT_EQ(docs.at("sprite"), expected);
}

}  // namespace
