#include "NEVO/gui/GuiResourceInspector.h"

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <CEGUI/CEGUI.h>

#include "NEVO/CeguiWindows.h"
#include "NEVO/Engine.h"
#include "NEVO/ResourceRegistry.h"
#include "NEVO/gui/internal/LazyRowList.h"
#include "NEVO/gui/internal/ToolkitText.h"
#include "NEVO/gui/internal/WidgetRanges.h"
#include "NEVO/internal/EngineLink.h"
#include "NEVO/internal/LayoutText.h"

namespace nevo {

namespace {

using gui::internal::FromToolkitString;
using gui::internal::ToToolkitString;

const char* const TITLE = "Resource Inspector";
const char* const BLINK_ANIMATION = "unitsel_blink";
const char* const FOLDER_TEXT_COLOUR = "FF797979";
constexpr unsigned CONTENT_HEIGHT = 250;
constexpr float MARGIN = 7.0f;

const char* const LAYOUT = R"(<?xml version="1.0" encoding="UTF-8"?>
<GUILayout version="4">
<Window type="DarkNevo/Panel" name="root">
<Property name="Area" value="{{0,0},{0,0},{1,0},{1,0}}" />
<Window type="DarkNevo/PushButton" name="BtnHome">
<Property name="Area" value="{{0,5},{0,8},{0,29},{0,32}}" />
<Property name="Glyph" value="Icons16px/home" />
<Property name="RenderBackground" value="false" />
<Property name="ZOrderingEnabled" value="false" />
</Window>
<Window type="DarkNevo/PushButton" name="BtnUp">
<Property name="Area" value="{{0,35},{0,8},{0,59},{0,32}}" />
<Property name="Glyph" value="Icons16px/back" />
<Property name="RenderBackground" value="false" />
<Property name="ZOrderingEnabled" value="false" />
</Window>
<Window type="DarkNevo/Editbox" name="EditSearch">
<Property name="Area" value="{{0,65},{0,8},{1,-5},{0,32}}" />
<Property name="ZOrderingEnabled" value="false" />
<Window type="DarkNevo/PushButton" name="BtnSearchClear">
<Property name="Area" value="{{1,-22},{0,0},{1,0},{1,0}}" />
<Property name="Glyph" value="Icons16px/close" />
<Property name="RenderBackground" value="false" />
<Property name="ZOrderingEnabled" value="false" />
</Window>
</Window>
<Window type="DarkNevo/Label" name="LabLocation">
<Property name="Area" value="{{0,7},{0,40},{1,-7},{0,55}}" />
<Property name="Text" value="/Location" />
<Property name="HorzFormatting" value="LeftAligned" />
<Property name="VertFormatting" value="BottomAligned" />
</Window>
<Window type="DarkNevo/ItemListbox" name="ListUnits">
<Property name="Area" value="{{0,6},{0,60},{1,-6},{1,-6}}" />
<Property name="ZOrderingEnabled" value="false" />
<AutoWindow namePath="__auto_content_pane__">
<Property name="MouseInputPropagationEnabled" value="true" />
</AutoWindow>
<AutoWindow namePath="__auto_vscrollbar__">
<Property name="AlwaysOnTop" value="true" />
<AutoWindow namePath="__auto_incbtn__"><Property name="Visible" value="false" /></AutoWindow>
<AutoWindow namePath="__auto_decbtn__"><Property name="Visible" value="false" /></AutoWindow>
</AutoWindow>
<AutoWindow namePath="__auto_hscrollbar__">
<Property name="AlwaysOnTop" value="true" />
<AutoWindow namePath="__auto_incbtn__"><Property name="Visible" value="false" /></AutoWindow>
<AutoWindow namePath="__auto_decbtn__"><Property name="Visible" value="false" /></AutoWindow>
</AutoWindow>
<Window type="DarkNevo/VerticalScrollbar" name="ScrollUnits">
<Property name="Area" value="{{0,0},{0,0},{0,12},{1,0}}" />
<Property name="HorizontalAlignment" value="Right" />
<Property name="AlwaysOnTop" value="true" />
<Property name="Visible" value="false" />
<AutoWindow namePath="__auto_incbtn__"><Property name="Visible" value="false" /></AutoWindow>
<AutoWindow namePath="__auto_decbtn__"><Property name="Visible" value="false" /></AutoWindow>
</Window>
</Window>
</Window>
</GUILayout>
)";

// Every inspector's content is a deep clone of it.
internal::LayoutTemplate& ContentTemplate()
{
    static internal::LayoutTemplate contentTemplate(LAYOUT);
    return contentTemplate;
}

// Three dips to 10 % opacity in 1.2 seconds, played once.
void DefineBlinkAnimation()
{
    CEGUI::AnimationManager& animations = CEGUI::AnimationManager::getSingleton();
    if (animations.isAnimationPresent(BLINK_ANIMATION)) return;
    CEGUI::Animation* blink = animations.createAnimation(BLINK_ANIMATION);
    blink->setDuration(1.2f);
    blink->setReplayMode(CEGUI::Animation::RM_Once);
    CEGUI::Affector* alpha = blink->createAffector("Alpha", "float");
    const char* const values[] = {"1.0", "0.1", "1.0", "0.1", "1.0", "0.1", "1.0"};
    for (int i = 0; i < 7; ++i) {
        alpha->createKeyFrame(0.2f * static_cast<float>(i), values[i], CEGUI::KeyFrame::P_Linear);
    }
}

}  // namespace

struct GuiResourceInspector::Impl : internal::LazyRowList::Owner {
    static constexpr std::size_t NONE = static_cast<std::size_t>(-1);

    // One listed node. The text its row shows is its full name, a folder's followed by "/".
    struct Entry {
        Node* node;
        bool folder;
    };

    bool dirty = true;
    ResourceInspectorTree tree;
    Node* currentFolder = &tree.GetRoot();
    std::set<ResourceId> hiddenIds;
    Mode mode = Browse;
    ResourceId selectedId;

    CEGUI::ItemListbox* list = nullptr;
    CEGUI::Scrollbar* scrollbar = nullptr;
    CEGUI::Window* searchBox = nullptr;
    CEGUI::Window* location = nullptr;
    // Everything listed, in natural order. The list holds only the rows in sight, which show the entries
    // from the scroll position on: thousands of item windows would cost seconds and megabytes.
    std::vector<Entry> entries;
    // The entries' texts, one each, or none while the entries make them from the browsed folder's path and
    // their nodes' names when shown: thousands of texts are not copied at every rebuild. Search results
    // have theirs; the entries write theirs out before their nodes may go.
    std::vector<std::string> texts;
    // What goes in front of the names of entries without a text of their own: the browsed folder's path.
    std::string entriesPath;
    // The list's items, top to bottom; each shows the entry at the first in sight plus its index.
    std::vector<CEGUI::ItemEntry*> rows;
    float rowHeight = 0.0f;
    // The entries as rows of the list, and which of them are in sight.
    internal::LazyRowList sight{*this};
    // Set when the entries change: the next layout gives them to `sight`.
    bool entriesChanged = true;
    // The entry the top row shows; a blink stops when its row moves on to another entry.
    std::size_t shownFirst = NONE;
    // The entry that shows selected when in sight, or NONE.
    std::size_t selectedEntry = NONE;
    // Set when the view changes, so that the next listing starts at its top.
    bool backToTop = true;
    // Set by a selection made while the entries are out of date: the next listing brings it into sight.
    bool revealSelected = false;
    // Set while the inspector itself fills or selects list items, whose selection events are then not
    // the user's.
    bool filling = false;
    // The blinks playing, in the order they started; each is destroyed before its item. The toolkit
    // finds an instance by walking those of its animation from the oldest, so they go oldest first.
    std::vector<CEGUI::AnimationInstance*> blinks;
    // Items are named by a running number: names may not hold "/", which display names do.
    unsigned itemCounter = 0;
    // Whether the entries still point at their nodes.
    bool itemsReachNodes = false;

    void DestroyBlinks()
    {
        if (CEGUI::AnimationManager* animations = CEGUI::AnimationManager::getSingletonPtr()) {
            for (CEGUI::AnimationInstance* blink : blinks) animations->destroyAnimationInstance(blink);
        }
        blinks.clear();
    }
    // A blink cut short leaves its row faded; the row shows another entry next.
    void StopBlinks()
    {
        if (blinks.empty()) return;
        DestroyBlinks();
        for (CEGUI::ItemEntry* row : rows) row->setAlpha(1.0f);
    }
    // Entries keep pointers to their nodes until the next rebuild; a removal that may free nodes cuts them.
    void ForgetNodes()
    {
        if (!itemsReachNodes) return;
        if (texts.empty()) {
            std::vector<std::string> written;
            written.reserve(entries.size());
            for (std::size_t i = 0; i < entries.size(); ++i) written.push_back(Text(i));
            texts = std::move(written);
        }
        for (Entry& entry : entries) entry.node = nullptr;
        itemsReachNodes = false;
    }
    std::string Text(std::size_t index) const
    {
        if (!texts.empty()) return texts[index];
        const Entry& entry = entries[index];
        std::string text;
        text.reserve(entriesPath.size() + entry.node->name.size() + 1);
        text.append(entriesPath).append(entry.node->name);
        if (entry.folder) text += '/';
        return text;
    }
    // Whether the entry's text is this one, without making it.
    bool TextIs(std::size_t index, const std::string& text) const
    {
        if (!texts.empty()) return texts[index] == text;
        const Entry& entry = entries[index];
        const std::string_view name = entry.node->name;
        return text.size() == entriesPath.size() + name.size() + (entry.folder ? 1 : 0) &&
               text.compare(0, entriesPath.size(), entriesPath) == 0 &&
               text.compare(entriesPath.size(), name.size(), name) == 0 && (!entry.folder || text.back() == '/');
    }

    // The rows are windows that show whichever entries are in sight: an entry leaving sight leaves no
    // window to destroy, only its row's blink, which would go on over the next entry.
    void BuildRow(std::size_t) override {}
    void DropRow(std::size_t) override { StopBlinks(); }

    // The list's height; the horizontal bar, which comes and goes with the widest text in sight, does not
    // count.
    float SightHeight() const
    {
        float height = list->getItemRenderArea().getHeight();
        if (const CEGUI::Scrollbar* across = list->getHorzScrollbar(); across->isVisible()) {
            height += across->getPixelSize().d_height;
        }
        return height;
    }
    // A dragged thumb may stop between two rows; near the end the first row stays and the list's own pane
    // takes up the rest.
    std::size_t FirstInSight()
    {
        if (rows.empty()) return 0;
        sight.SetSight(scrollbar->getScrollPosition(), sight.SightHeight());
        return sight.First();
    }
    // How far the list's own pane is scrolled: only at the end, where the last entry then sits at the bottom
    // as in a list of all entries; the last row is the one that may show in part, so the pane has that room.
    float RowOffset() const
    {
        if (rows.empty()) return 0.0f;
        const auto lastFirst = static_cast<float>(sight.Top(entries.size() - rows.size()));
        return std::max(0.0f, scrollbar->getScrollPosition() - lastFirst);
    }
    // The list scrolls its pane on its own (the wheel, a relayout); it is held where our position says.
    void PinRowOffset()
    {
        if (CEGUI::Scrollbar* own = list->getVertScrollbar()) own->setScrollPosition(RowOffset());
    }

    CEGUI::ItemEntry* MakeRow()
    {
        auto* row = static_cast<CEGUI::ItemEntry*>(CEGUI::WindowManager::getSingleton().createWindow(
            "DarkNevo/ListboxItem", "unit_" + std::to_string(itemCounter++)));
        row->setMouseInputPropagationEnabled(true);
        return row;
    }
    // As many rows as are in sight, at most one per entry.
    void LayOutRows()
    {
        list->beginInitialisation();
        if (rows.empty() && !entries.empty()) {
            rows.push_back(MakeRow());
            list->addItem(rows.back());
            rowHeight = std::max(1.0f, rows.back()->getItemPixelSize().d_height);
        }
        if (entriesChanged) {
            sight.Assign(entries.size(), rowHeight);
            entriesChanged = false;
        }
        sight.SetSight(scrollbar->getScrollPosition(), SightHeight());
        sight.Update();
        const std::size_t wanted = sight.Count();
        while (rows.size() > wanted) {
            list->removeItem(rows.back());  // destroys the item
            rows.pop_back();
        }
        while (rows.size() < wanted) {
            rows.push_back(MakeRow());
            list->addItem(rows.back());
        }
        list->endInitialisation();

        FitScrollBar();
        scrollbar->setScrollPosition(backToTop ? 0.0f : scrollbar->getScrollPosition());
        backToTop = false;
        ShowRows();
    }
    // A scroll bar over all entries when they do not fit. Ours lies over the list's own bar, which the list
    // is told to show for the strip it takes.
    void FitScrollBar()
    {
        const auto documentHeight = static_cast<float>(sight.TotalHeight());
        const bool scrolls = documentHeight > list->getItemRenderArea().getHeight() + 0.001f;
        list->setShowVertScrollbar(scrolls);
        scrollbar->setVisible(scrolls);
        scrollbar->setDocumentSize(documentHeight);
        scrollbar->setPageSize(list->getItemRenderArea().getHeight());
        scrollbar->setStepSize(rowHeight);
    }
    // Each row takes on the entry it shows now: text, folder colour, node, selection. The list then lays
    // the rows out again, which shows its horizontal bar when a text in sight is wider than the list.
    void ShowRows()
    {
        const std::size_t first = FirstInSight();
        sight.Update();
        shownFirst = first;
        const bool wasFilling = filling;
        filling = true;
        list->beginInitialisation();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const Entry& entry = entries[first + i];
            CEGUI::ItemEntry* row = rows[i];
            row->setText(ToToolkitString(Text(first + i)));
            row->setProperty("TextColour", entry.folder ? FOLDER_TEXT_COLOUR : row->getPropertyDefault("TextColour"));
            row->setSelected(first + i == selectedEntry);
        }
        list->endInitialisation();
        filling = wasFilling;
        FitScrollBar();
        PinRowOffset();
    }
    // The least move that brings the entry wholly into sight.
    void ScrollIntoSight(std::size_t entry)
    {
        const auto top = static_cast<float>(sight.Top(entry));
        const float position = scrollbar->getScrollPosition();
        const float visibleHeight = scrollbar->getPageSize();
        if (top < position) {
            scrollbar->setScrollPosition(top);
        } else if (top + rowHeight > position + visibleHeight) {
            scrollbar->setScrollPosition(top + rowHeight - visibleHeight);
        }
    }
};

GuiResourceInspector::GuiResourceInspector() : impl_(std::make_unique<Impl>())
{
    SetTitle(TITLE);
    SetRemoveButtonVisible(false);
    CEGUI::Window* content = ContentTemplate().Get()->clone(true);
    SetContent(content);
    SetContentHeight(CONTENT_HEIGHT);
    impl_->list = static_cast<CEGUI::ItemListbox*>(GetChildRecursive("ListUnits", content));
    impl_->scrollbar = static_cast<CEGUI::Scrollbar*>(GetChildRecursive("ScrollUnits", content));
    impl_->searchBox = GetChildRecursive("EditSearch", content);
    impl_->location = GetChildRecursive("LabLocation", content);

    impl_->list->subscribeEvent(CEGUI::ItemListbox::EventSelectionChanged,
                                CEGUI::Event::Subscriber(&GuiResourceInspector::OnListSelection, this));
    if (CEGUI::Scrollbar* own = impl_->list->getVertScrollbar()) {
        own->subscribeEvent(CEGUI::Scrollbar::EventScrollPositionChanged, [this](const CEGUI::EventArgs&) {
            impl_->PinRowOffset();
            gui::internal::MarkGuiDirty();
            return true;
        });
    }
    impl_->scrollbar->subscribeEvent(CEGUI::Scrollbar::EventScrollPositionChanged, [this](const CEGUI::EventArgs&) {
        impl_->ShowRows();
        gui::internal::MarkGuiDirty();
        return true;
    });
    // Rows pass the wheel on to the list.
    impl_->list->subscribeEvent(CEGUI::Window::EventMouseWheel, [this](const CEGUI::EventArgs& args) {
        if (!impl_->scrollbar->isVisible()) return false;
        const float change = static_cast<const CEGUI::MouseEventArgs&>(args).wheelChange;
        impl_->scrollbar->setScrollPosition(impl_->scrollbar->getScrollPosition() - change * impl_->scrollbar->getStepSize());
        return true;
    });
    impl_->list->subscribeEvent(CEGUI::Window::EventSized, [this](const CEGUI::EventArgs&) {
        if (!impl_->rows.empty()) impl_->LayOutRows();
        return true;
    });
    GetChildRecursive("BtnHome", content)
        ->subscribeEvent(CEGUI::PushButton::EventClicked, CEGUI::Event::Subscriber(&GuiResourceInspector::OnHomeClicked, this));
    GetChildRecursive("BtnUp", content)
        ->subscribeEvent(CEGUI::PushButton::EventClicked, CEGUI::Event::Subscriber(&GuiResourceInspector::OnUpClicked, this));
    GetChildRecursive("BtnSearchClear", content)
        ->subscribeEvent(CEGUI::PushButton::EventClicked,
                         CEGUI::Event::Subscriber(&GuiResourceInspector::OnSearchClearClicked, this));
    impl_->searchBox->subscribeEvent(CEGUI::Window::EventTextChanged,
                                     CEGUI::Event::Subscriber(&GuiResourceInspector::OnSearchText, this));
    impl_->searchBox->subscribeEvent(CEGUI::Editbox::EventTextAccepted,
                                     CEGUI::Event::Subscriber(&GuiResourceInspector::OnSearchText, this));

    if (Engine* engine = Engine::GetInstance()) {
        engine->Subscribe(this, NotifierId::ResourceAdded, [this](const ResourceId& id) { OnResourceAdded(id); });
        engine->Subscribe(this, NotifierId::ResourceChanged, [this](const ResourceId& id) { OnResourceAdded(id); });
        engine->Subscribe(this, NotifierId::ResourceRemoved, [this](const ResourceId& id) { OnResourceRemoved(id); });
    }
    if (const ResourceRegistry* registry = internal::Registry()) {
        for (const ResourceId& id : registry->GetResourceIds()) OnResourceAdded(id);
    }
    DefineBlinkAnimation();
}

GuiResourceInspector::~GuiResourceInspector()
{
    if (Engine* engine = Engine::GetInstance()) engine->Unsubscribe(this);
    impl_->DestroyBlinks();
    impl_.reset();
    onSelect = nullptr;
}

void GuiResourceInspector::Update()
{
    if (!impl_->dirty) return;
    Rebuild();
    impl_->dirty = false;
}

void GuiResourceInspector::Rebuild()
{
    Impl& impl = *impl_;
    impl.filling = true;
    impl.StopBlinks();

    // Numbered resources (the meshes of one file, say) list as 2 before 10.
    impl.entries.clear();
    impl.texts.clear();
    if (impl.mode == Search) {
        const std::vector<Node*> found = impl.tree.Search(FromToolkitString(impl.searchBox->getText()));
        impl.location->setText("Search Results");
        std::vector<std::pair<std::string, Impl::Entry>> hits;
        hits.reserve(found.size());
        for (Node* node : found) {
            hits.push_back({node->GetFullName() + (node->IsLeaf() ? "" : "/"), {node, !node->IsLeaf()}});
        }
        std::stable_sort(hits.begin(), hits.end(), [](const auto& a, const auto& b) {
            return ResourceInspectorTree::NaturalLess(a.first, b.first);
        });
        impl.entries.reserve(hits.size());
        impl.texts.reserve(hits.size());
        for (auto& [text, entry] : hits) {
            impl.texts.push_back(std::move(text));
            impl.entries.push_back(entry);
        }
    } else {
        // The children share the folder's path.
        Node& folder = *impl.currentFolder;
        impl.entriesPath = folder.parent == nullptr ? std::string() : folder.GetFullName() + "/";
        impl.location->setText(ToToolkitString(folder.GetPath()));
        const std::vector<Node*>& children = impl.tree.ListChildren(folder);
        impl.entries.reserve(children.size());
        for (Node* node : children) impl.entries.push_back({node, !node->IsLeaf()});
    }
    impl.entriesChanged = true;
    impl.selectedEntry = Impl::NONE;
    // Every leaf carries an id with a name (a name without parts goes to the root, which is not listed):
    // nothing is selected while no resource is.
    const bool anySelected = !impl.selectedId.name.empty();
    for (std::size_t i = 0; anySelected && i < impl.entries.size() && impl.selectedEntry == Impl::NONE; ++i) {
        const Node* node = impl.entries[i].node;
        if (node->IsLeaf() && node->id == impl.selectedId) impl.selectedEntry = i;
    }
    impl.itemsReachNodes = true;

    impl.LayOutRows();
    if (impl.revealSelected && impl.selectedEntry != Impl::NONE) impl.ScrollIntoSight(impl.selectedEntry);
    impl.revealSelected = false;
    // New and changed entries blink once where they are in sight.
    CEGUI::AnimationManager& animations = CEGUI::AnimationManager::getSingleton();
    for (std::size_t i = 0; i < impl.rows.size(); ++i) {
        if (!impl.entries[impl.shownFirst + i].node->changed) continue;
        CEGUI::AnimationInstance* blink = animations.instantiateAnimation(BLINK_ANIMATION);
        blink->setTargetWindow(impl.rows[i]);
        impl.blinks.push_back(blink);
        blink->start();
    }
    impl.tree.ClearChanged();
    impl.filling = false;
}

void GuiResourceInspector::SelectResource(const ResourceId& id)
{
    Impl& impl = *impl_;
    impl.selectedId = id;
    for (std::size_t i = 0; i < impl.entries.size(); ++i) {
        if (impl.TextIs(i, id.name)) {
            impl.selectedEntry = i;
            impl.ScrollIntoSight(i);
            impl.ShowRows();
            break;
        }
    }
    if (impl.dirty) impl.revealSelected = true;
    SetMargins(MARGIN, 0.0f);
}

void GuiResourceInspector::DeselectResource(const ResourceId& id)
{
    Impl& impl = *impl_;
    if (id.IsValid() && impl.selectedEntry != Impl::NONE) {
        const Node* node = impl.entries[impl.selectedEntry].node;
        if (node == nullptr || node->id != id) return;
    }
    impl.selectedEntry = Impl::NONE;
    impl.ShowRows();
    SetMargins(MARGIN, MARGIN);
}

void GuiResourceInspector::RemoveResource(const ResourceId& id)
{
    OnResourceRemoved(id);
    impl_->hiddenIds.insert(id);
}

void GuiResourceInspector::OnResourceAdded(const ResourceId& id)
{
    if (impl_->hiddenIds.count(id) != 0) return;
    impl_->tree.Insert(id);
    impl_->dirty = true;
}

void GuiResourceInspector::OnResourceRemoved(const ResourceId& id)
{
    if (impl_->hiddenIds.count(id) != 0) return;
    impl_->ForgetNodes();
    impl_->tree.Remove(id);
    SetView(Browse, &impl_->tree.GetRoot());
}

void GuiResourceInspector::SetView(Mode mode, Node* folder)
{
    Impl& impl = *impl_;
    // A folder opened or a search typed starts at its top; a rebuild of the same view keeps the place.
    if (mode == Search || mode != impl.mode || (folder != nullptr && folder != impl.currentFolder)) impl.backToTop = true;
    if (mode == Browse && folder != nullptr) impl.currentFolder = folder;
    impl.mode = mode;
    impl.dirty = true;
}

GuiResourceInspector::Mode GuiResourceInspector::GetMode() const { return impl_->mode; }

const GuiResourceInspector::Node* GuiResourceInspector::GetCurrentFolder() const { return impl_->currentFolder; }

const ResourceInspectorTree& GuiResourceInspector::GetTree() const { return impl_->tree; }

bool GuiResourceInspector::OnListSelection(const CEGUI::EventArgs&)
{
    Impl& impl = *impl_;
    if (impl.filling) return true;
    const auto picked = std::find(impl.rows.begin(), impl.rows.end(), impl.list->getFirstSelectedItem());
    if (picked == impl.rows.end()) {
        impl.selectedEntry = Impl::NONE;
        return true;
    }
    impl.selectedEntry = impl.FirstInSight() + static_cast<std::size_t>(picked - impl.rows.begin());
    Node* node = impl.entries[impl.selectedEntry].node;
    // An entry of a resource removed since the last rebuild names nothing any more.
    if (node == nullptr) return true;
    if (node->IsLeaf()) {
        const ResourceId id = node->id;
        if (onSelect) onSelect(id);
    } else {
        SetView(Browse, node);
    }
    return true;
}

bool GuiResourceInspector::OnHomeClicked(const CEGUI::EventArgs&)
{
    Node* root = &impl_->tree.GetRoot();
    if (impl_->mode == Search || impl_->currentFolder != root) SetView(Browse, root);
    return true;
}

bool GuiResourceInspector::OnUpClicked(const CEGUI::EventArgs&)
{
    if (impl_->mode == Search) {
        SetView(Browse, nullptr);
    } else if (impl_->currentFolder->parent != nullptr) {
        SetView(Browse, impl_->currentFolder->parent);
    }
    return true;
}

bool GuiResourceInspector::OnSearchClearClicked(const CEGUI::EventArgs&)
{
    impl_->searchBox->setText("");
    impl_->searchBox->activate();
    if (impl_->mode == Search) SetView(Browse, nullptr);
    return true;
}

bool GuiResourceInspector::OnSearchText(const CEGUI::EventArgs&)
{
    SetView(impl_->searchBox->getText().empty() ? Browse : Search, nullptr);
    return true;
}

}  // namespace nevo
