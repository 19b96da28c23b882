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

// Numbered resources (the meshes of one file, say) list as 2 before 10.
bool ListsBefore(const CEGUI::ItemEntry* a, const CEGUI::ItemEntry* b)
{
    return ResourceInspectorTree::NaturalLess(FromToolkitString(a->getText()), FromToolkitString(b->getText()));
}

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
<Property name="SortEnabled" value="true" />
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

struct GuiResourceInspector::Impl {
    bool dirty = true;
    ResourceInspectorTree tree;
    Node* currentFolder = &tree.GetRoot();
    std::set<ResourceId> hiddenIds;
    Mode mode = Browse;
    ResourceId selectedId;

    CEGUI::ItemListbox* list = nullptr;
    CEGUI::Window* searchBox = nullptr;
    CEGUI::Window* location = nullptr;
    // Set while the inspector itself fills or selects list items, whose selection events are then not
    // the user's.
    bool filling = false;
    // The blinks playing, in the order they started; each is destroyed before its item. The toolkit
    // finds an instance by walking those of its animation from the oldest, so they go oldest first.
    std::vector<CEGUI::AnimationInstance*> blinks;
    // Items are named by a running number: names may not hold "/", which display names do.
    unsigned itemCounter = 0;
    // Whether the listed items still point at their nodes.
    bool itemsReachNodes = false;

    void DestroyBlinks()
    {
        if (CEGUI::AnimationManager* animations = CEGUI::AnimationManager::getSingletonPtr()) {
            for (CEGUI::AnimationInstance* blink : blinks) animations->destroyAnimationInstance(blink);
        }
        blinks.clear();
    }
    // Items keep pointers to their nodes until the next rebuild; a removal that may free nodes cuts them.
    void ForgetNodes()
    {
        if (!itemsReachNodes) return;
        for (std::size_t i = 0; i < list->getItemCount(); ++i) list->getItemFromIndex(i)->setUserData(nullptr);
        itemsReachNodes = false;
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
    impl_->list->setSortCallback(&ListsBefore);
    impl_->list->setSortMode(CEGUI::ItemListBase::UserSort);
    impl_->searchBox = GetChildRecursive("EditSearch", content);
    impl_->location = GetChildRecursive("LabLocation", content);

    impl_->list->subscribeEvent(CEGUI::ItemListbox::EventSelectionChanged,
                                CEGUI::Event::Subscriber(&GuiResourceInspector::OnListSelection, this));
    if (CEGUI::Scrollbar* scrollbar = impl_->list->getVertScrollbar()) {
        scrollbar->subscribeEvent(CEGUI::Scrollbar::EventScrollPositionChanged, [](const CEGUI::EventArgs&) {
            gui::internal::MarkGuiDirty();
            return true;
        });
    }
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
    impl.DestroyBlinks();
    // Without this the list sorts and lays out all its items again for every item added.
    impl.list->beginInitialisation();
    impl.list->resetList();

    std::vector<Node*> listed;
    if (impl.mode == Search) {
        listed = impl.tree.Search(FromToolkitString(impl.searchBox->getText()));
        impl.location->setText("Search Results");
    } else {
        for (auto& entry : impl.currentFolder->children) listed.push_back(&entry.second);
        impl.location->setText(ToToolkitString(impl.currentFolder->GetPath()));
    }

    // Added in the list's own order, each item goes to the end of the sorted list instead of into its middle.
    std::vector<std::pair<std::string, Node*>> items;
    items.reserve(listed.size());
    for (Node* node : listed) items.emplace_back(node->GetFullName() + (node->IsLeaf() ? "" : "/"), node);
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
        return ResourceInspectorTree::NaturalLess(a.first, b.first);
    });

    CEGUI::WindowManager& windows = CEGUI::WindowManager::getSingleton();
    for (const auto& [text, node] : items) {
        auto* item = static_cast<CEGUI::ItemEntry*>(
            windows.createWindow("DarkNevo/ListboxItem", "unit_" + std::to_string(impl.itemCounter++)));
        item->setUserData(node);
        item->setMouseInputPropagationEnabled(true);
        item->setText(ToToolkitString(text));
        if (!node->IsLeaf()) item->setProperty("TextColour", FOLDER_TEXT_COLOUR);
        impl.list->addItem(item);
        if (node->IsLeaf() && node->id == impl.selectedId) item->setSelected(true);
        if (node->changed) {
            CEGUI::AnimationInstance* blink = CEGUI::AnimationManager::getSingleton().instantiateAnimation(BLINK_ANIMATION);
            blink->setTargetWindow(item);
            impl.blinks.push_back(blink);
            blink->start();
        }
    }
    impl.itemsReachNodes = true;
    impl.tree.ClearChanged();
    impl.list->endInitialisation();
    impl.filling = false;
}

void GuiResourceInspector::SelectResource(const ResourceId& id)
{
    impl_->selectedId = id;
    impl_->filling = true;
    const CEGUI::String name = ToToolkitString(id.name);
    for (std::size_t i = 0; i < impl_->list->getItemCount(); ++i) {
        CEGUI::ItemEntry* item = impl_->list->getItemFromIndex(i);
        if (item->getText() == name) item->setSelected(true);
    }
    impl_->filling = false;
    SetMargins(MARGIN, 0.0f);
}

void GuiResourceInspector::DeselectResource(const ResourceId& id)
{
    const CEGUI::ItemEntry* selected = impl_->list->getFirstSelectedItem();
    if (id.IsValid() && selected != nullptr) {
        const auto* node = static_cast<const Node*>(selected->getUserData());
        if (node == nullptr || node->id != id) return;
    }
    impl_->filling = true;
    impl_->list->clearAllSelections();
    impl_->filling = false;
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
    if (mode == Browse && folder != nullptr) impl_->currentFolder = folder;
    impl_->mode = mode;
    impl_->dirty = true;
}

GuiResourceInspector::Mode GuiResourceInspector::GetMode() const { return impl_->mode; }

const GuiResourceInspector::Node* GuiResourceInspector::GetCurrentFolder() const { return impl_->currentFolder; }

const ResourceInspectorTree& GuiResourceInspector::GetTree() const { return impl_->tree; }

bool GuiResourceInspector::OnListSelection(const CEGUI::EventArgs&)
{
    if (impl_->filling) return true;
    const CEGUI::ItemEntry* item = impl_->list->getFirstSelectedItem();
    if (item == nullptr) return true;
    auto* node = static_cast<Node*>(item->getUserData());
    // An item of a resource removed since the last rebuild names nothing any more.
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
