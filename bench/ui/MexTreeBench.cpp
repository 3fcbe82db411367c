// The marker tree page for a MEX file of 2,000 markers: showing the tree a load built, and a
// group tick that reaches a sixth of the markers (the tree must stay responsive); and showing
// the tree of the most markers a MEX file holds.
#include "UiBenchMain.h"
#include "markers/ui/MexTreePage.h"

#include <QApplication>
#include <QTreeWidget>
#include <benchmark/benchmark.h>

namespace {

using namespace hf;

MexTree markerTree(int markers)
{
    MexTree tree;
    CreateMexTree(tree);
    const char *kinds = "gdeksn";
    for (int i = 0; i < markers; ++i) {
        const char kind = kinds[i % 6];
        tree.AddNode(std::string(1, kind) + std::to_string(i), std::string(1, kind) + "Root",
                     "Marker" + std::to_string(i));
    }
    return tree;
}

void showTreeOf(benchmark::State &state, int markers)
{
    MexTree tree = markerTree(markers);
    MexTreePage page(tree, {});
    for (auto _ : state)
        page.ShowTree();
}

void BM_ShowTreeOf2000Markers(benchmark::State &state)
{
    showTreeOf(state, 2000);
}
BENCHMARK(BM_ShowTreeOf2000Markers)->Unit(benchmark::kMillisecond);

void BM_ShowTreeOf32767Markers(benchmark::State &state)
{
    showTreeOf(state, 32767);
}
BENCHMARK(BM_ShowTreeOf32767Markers)->Unit(benchmark::kMillisecond);

void BM_GroupTickOf2000Markers(benchmark::State &state)
{
    MexTree tree = markerTree(2000);
    // The node check's share of the tree: the group's markers take the group's tick.
    MexTreePage page(tree, [&tree](const std::string &key, bool checked) {
        tree.SetChecked(key, checked);
        for (const MexTree::Node &n : tree.Nodes())
            if (n.parentKey == key)
                tree.SetChecked(n.key, checked);
    });
    QTreeWidgetItem *guns = page.itemOf("gRoot");
    bool checked = false;
    for (auto _ : state) {
        checked = !checked;
        guns->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    }
}
BENCHMARK(BM_GroupTickOf2000Markers)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return RunWindowBenchmarks(argc, argv);
}
