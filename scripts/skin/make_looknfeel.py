# Writes DarkNevo.looknfeel, the looks of the GUI skin: flat areas drawn from one white brush and tinted
# by colour properties. Run from the repository root:
#   python3 scripts/skin/make_looknfeel.py assets/resources/DarkNevo.looknfeel
#   xmllint --format assets/resources/DarkNevo.looknfeel -o assets/resources/DarkNevo.looknfeel
import sys

W = "DarkNevoImg/White"
out = []

def A(**d):
    order = ["LeftEdge", "TopEdge", "RightEdge", "BottomEdge", "Width", "Height", "XPosition", "YPosition"]
    keys = {"l": "LeftEdge", "t": "TopEdge", "r": "RightEdge", "b": "BottomEdge", "w": "Width", "h": "Height"}
    dims = {keys[k]: v for k, v in d.items()}
    body = "".join(f'<Dim type="{k}">{dims[k]}</Dim>' for k in order if k in dims)
    return f"<Area>{body}</Area>"

def ab(v): return f'<AbsoluteDim value="{v}"/>'
def un(scale, t, off=0): return f'<UnifiedDim scale="{scale}" offset="{off}" type="{t}"/>'
FULL = A()

def img(area=FULL, image=W, prop=None, colour=None, cprop=None, vf="Stretched", hf="Stretched"):
    src = f'<ImageProperty name="{prop}"/>' if prop else f'<Image name="{image}"/>'
    col = f'<ColourProperty name="{cprop}"/>' if cprop else (f'<Colours topLeft="{colour}" topRight="{colour}" bottomLeft="{colour}" bottomRight="{colour}"/>' if colour else "")
    return f'<ImageryComponent>{area}{src}{col}<VertFormat type="{vf}"/><HorzFormat type="{hf}"/></ImageryComponent>'

def txt(area=FULL, vf=None, hf=None, vfp=None, hfp=None, cprop=None, font=None):
    s = "<TextComponent>" + area
    if font: s += f'<Font font="{font}"/>'
    if cprop: s += f'<ColourProperty name="{cprop}"/>'
    s += f'<VertFormatProperty name="{vfp}"/>' if vfp else (f'<VertFormat type="{vf}"/>' if vf else "")
    s += f'<HorzFormatProperty name="{hfp}"/>' if hfp else (f'<HorzFormat type="{hf}"/>' if hf else "")
    return s + "</TextComponent>"

def frame(area=FULL, cprop=None, colour=None):
    # a one pixel outline from four stretched brush strips
    col = f'<ColourProperty name="{cprop}"/>' if cprop else f'<Colours topLeft="{colour}" topRight="{colour}" bottomLeft="{colour}" bottomRight="{colour}"/>'
    return (f'<FrameComponent>{area}<Image component="LeftEdge" name="{W}"/><Image component="RightEdge" name="{W}"/>'
            f'<Image component="TopEdge" name="{W}"/><Image component="BottomEdge" name="{W}"/>{col}</FrameComponent>')

def sec(name, *parts): return f'<ImagerySection name="{name}">{"".join(parts)}</ImagerySection>'
def use(section, cprop=None, colour=None, control=None, look=None):
    attrs = f'section="{section}"' + (f' look="{look}"' if look else "") + (f' controlProperty="{control}"' if control else "")
    inner = f'<ColourProperty name="{cprop}"/>' if cprop else (f'<Colours topLeft="{colour}" topRight="{colour}" bottomLeft="{colour}" bottomRight="{colour}"/>' if colour else "")
    return f"<Section {attrs}>{inner}</Section>"
def state(name, *sections, clipped=True):
    c = "" if clipped else ' clipped="false"'
    return f'<StateImagery name="{name}"{c}><Layer>{"".join(sections)}</Layer></StateImagery>' if sections else f'<StateImagery name="{name}"/>'
def pdef(name, typ, initial, redraw=True, layout=False):
    extra = ' layoutOnWrite="true"' if layout else ""
    return f'<PropertyDefinition name="{name}" type="{typ}" initialValue="{initial}" redrawOnWrite="{str(redraw).lower()}"{extra}/>'
def prop(name, value): return f'<Property name="{name}" value="{value}"/>'
def area_named(name, area): return f'<NamedArea name="{name}">{area}</NamedArea>'
def child(typ, suffix, area=FULL, *props, valign=None, halign=None):
    s = f'<Child type="{typ}" nameSuffix="{suffix}">{area}'
    if halign: s += f'<HorzAlignment type="{halign}"/>'
    if valign: s += f'<VertAlignment type="{valign}"/>'
    return s + "".join(props) + "</Child>"
def look(name, *items):
    out.append(f'    <WidgetLook name="{name}">\n        ' + "\n        ".join(items) + "\n    </WidgetLook>")

TEXT, HOVER_TEXT, DIM_TEXT = "FFBEBEBE", "FFF0F0F0", "FF828282"
PANEL, FIELD, BORDER, SELECTION = "FF2D2D2D", "FF1E1E1E", "FF5D5D5D", "FF435B72"

# Plain areas: panels, colour rectangles, the array panel and separators.
look("DarkNevo/Panel", pdef("Color", "ColourRect", "FF2D2D2D"),
     sec("back", img(cprop="Color")), state("Enabled", use("back")), state("Disabled", use("back")))
look("DarkNevo/ColorRect", pdef("Color", "ColourRect", "FFFFFFFF"), pdef("BorderColor", "ColourRect", BORDER),
     sec("back", img(cprop="Color"), frame(cprop="BorderColor")), state("Enabled", use("back")), state("Disabled", use("back")))
look("DarkNevo/ArrayPanel", pdef("Color", "ColourRect", "00000000"),
     sec("back", img(cprop="Color")), state("Enabled", use("back")), state("Disabled", use("back")))
look("DarkNevo/SeparatorHor", pdef("Color", "ColourRect", BORDER),
     sec("line", img(A(t=un(0.5, "Height", -1), h=ab(1)), cprop="Color")), state("Enabled", use("line")), state("Disabled", use("line")))
look("DarkNevo/SeparatorVer", pdef("Color", "ColourRect", BORDER),
     sec("line", img(A(l=un(0.5, "Width", -1), w=ab(1)), cprop="Color")), state("Enabled", use("line")), state("Disabled", use("line")))

# Label: text with an optional background.
look("DarkNevo/Label",
     pdef("NormalTextColour", "ColourRect", TEXT), pdef("DisabledTextColour", "ColourRect", TEXT),
     pdef("HorzFormatting", "HorizontalTextFormatting", "CentreAligned"),
     pdef("VertFormatting", "VerticalTextFormatting", "CentreAligned"),
     pdef("BackgroundVisible", "bool", "false"), pdef("BackgroundColor", "ColourRect", "FF454545"),
     prop("MousePassThroughEnabled", "true"),
     sec("back", img(cprop="BackgroundColor")),
     sec("label", txt(A(l=ab(4), r=un(1, "RightEdge", -4)), vfp="VertFormatting", hfp="HorzFormatting")),
     state("Enabled", use("back", control="BackgroundVisible"), use("label", cprop="NormalTextColour")),
     state("Disabled", use("back", control="BackgroundVisible"), use("label", cprop="DisabledTextColour")))

# Push button: background and label colours per state (the colour themes write them), an optional glyph.
button_props = [pdef(n, "ColourRect", v) for n, v in [
    ("BackColorNormal", "FF5D5D5D"), ("BackColorHovered", "FF828282"), ("BackColorPushed", "FF5D5D5D"), ("BackColorDisabled", "FF5D5D5D"),
    ("LabelColorNormal", TEXT), ("LabelColorHovered", HOVER_TEXT), ("LabelColorPushed", TEXT), ("LabelColorDisabled", DIM_TEXT)]]
button_props += [pdef("Glyph", "Image", ""), pdef("RenderBackground", "bool", "true")]
button_secs = [sec("back", img()), sec("label", txt(A(l=ab(4), r=un(1, "RightEdge", -4)), vf="CentreAligned", hf="CentreAligned")),
               sec("glyph", img(prop="Glyph", vf="CentreAligned", hf="CentreAligned"))]
def button_states(suffixes):
    return [state(s, use("back", cprop=f"BackColor{c}", control="RenderBackground"), use("label", cprop=f"LabelColor{c}"),
                  use("glyph", cprop=f"LabelColor{c}")) for s, c in suffixes]
look("DarkNevo/PushButton", *button_props, prop("Size", "{{0,100},{0,26}}"), prop("WantsMultiClickEvents", "false"), *button_secs,
     *button_states([("Normal", "Normal"), ("Hover", "Hovered"), ("Pushed", "Pushed"), ("PushedOff", "Hovered"), ("Disabled", "Disabled")]))

# Small arrow buttons of scroll bars, spinners and the combo box.
for name, image in [("Up", "ArrowUp"), ("Down", "ArrowDown"), ("Left", "ArrowLeft"), ("Right", "ArrowRight")]:
    look(f"DarkNevo/Arrow{name}Button", pdef("BackColor", "ColourRect", "FF454545"),
         sec("back", img(cprop="BackColor")), sec("arrow", img(image=f"DarkNevoImg/{image}", vf="CentreAligned", hf="CentreAligned")),
         state("Normal", use("back"), use("arrow", colour=TEXT)), state("Hover", use("back", colour=BORDER), use("arrow", colour=HOVER_TEXT)),
         state("Pushed", use("back", colour=SELECTION), use("arrow", colour=HOVER_TEXT)),
         state("PushedOff", use("back"), use("arrow", colour=TEXT)), state("Disabled", use("back"), use("arrow", colour=DIM_TEXT)))

# Check box: a square box with a check mark when selected, the text right of it.
box = A(t=un(0.5, "Height", -7), w=ab(14), h=ab(14))
look("DarkNevo/Checkbox", pdef("NormalTextColour", "ColourRect", TEXT), pdef("HoverTextColour", "ColourRect", HOVER_TEXT),
     pdef("DisabledTextColour", "ColourRect", DIM_TEXT), prop("Size", "{{0,120},{0,20}}"),
     sec("box", img(box, colour=FIELD), frame(box, colour=BORDER)),
     sec("check", img(box, image="DarkNevoImg/Check", colour="FF11B252")),
     sec("label", txt(A(l=ab(20)), vf="CentreAligned", hf="LeftAligned")),
     *[state(prefix + s, use("box"), *( [use("check")] if prefix else []), use("label", cprop=c))
       for prefix in ["", "Selected"] for s, c in [("Normal", "NormalTextColour"), ("Hover", "HoverTextColour"),
                                                   ("Pushed", "HoverTextColour"), ("Disabled", "DisabledTextColour")]])

# Edit boxes (the plain one, and the one inside combo boxes and spinners).
def editbox(name, text_left):
    look(name, pdef("NormalTextColour", "ColourRect", TEXT), pdef("SelectedTextColour", "ColourRect", HOVER_TEXT),
         pdef("ActiveSelectionColour", "ColourRect", SELECTION), pdef("InactiveSelectionColour", "ColourRect", "FF3A3A3A"),
         pdef("BackColor", "ColourRect", FIELD), pdef("BorderColor", "ColourRect", BORDER), prop("Size", "{{0,150},{0,24}}"),
         prop("MouseCursorImage", ""),
         area_named("TextArea", A(l=ab(text_left), t=ab(2), r=un(1, "RightEdge", -4), b=un(1, "BottomEdge", -2))),
         sec("back", img(cprop="BackColor"), frame(cprop="BorderColor")),
         sec("selection", img()),
         sec("Caret", img(A(w=ab(1)), colour=HOVER_TEXT)),
         state("Enabled", use("back")), state("ReadOnly", use("back")), state("Disabled", use("back", colour="FF262626")),
         state("ActiveSelection", use("selection", cprop="ActiveSelectionColour")),
         state("InactiveSelection", use("selection", cprop="InactiveSelectionColour")))
editbox("DarkNevo/Editbox", 5)
editbox("DarkNevo/ComboEditbox", 5)

# Scroll bars and their thumbs.
for orient, vertical in [("Vertical", True), ("Horizontal", False)]:
    look(f"DarkNevo/{orient}ScrollbarThumb", pdef("ThumbColor", "ColourRect", "FF5D5D5D"),
         prop("VertFree" if vertical else "HorzFree", "true"),
         sec("thumb", img(A(l=ab(2), t=ab(2), r=un(1, "RightEdge", -2), b=un(1, "BottomEdge", -2)))),
         state("Normal", use("thumb", cprop="ThumbColor")), state("Hover", use("thumb", colour="FF828282")),
         state("Pushed", use("thumb", colour="FF828282")), state("Disabled", use("thumb", colour="FF3A3A3A")))
    size = "Width" if vertical else "Height"
    if vertical:
        track = A(t=ab(12), b=un(1, "BottomEdge", -12))
        inc = child("DarkNevo/ArrowDownButton", "__auto_incbtn__", A(h=ab(12)), valign="BottomAligned")
        dec = child("DarkNevo/ArrowUpButton", "__auto_decbtn__", A(h=ab(12)))
    else:
        track = A(l=ab(12), r=un(1, "RightEdge", -12))
        inc = child("DarkNevo/ArrowRightButton", "__auto_incbtn__", A(w=ab(12)), halign="RightAligned")
        dec = child("DarkNevo/ArrowLeftButton", "__auto_decbtn__", A(w=ab(12)))
    look(f"DarkNevo/{orient}Scrollbar", prop("VerticalScrollbar", "true" if vertical else "false"),
         area_named("ThumbTrackArea", track), inc, dec,
         child(f"DarkNevo/{orient}ScrollbarThumb", "__auto_thumb__", A(**({"h": ab(20)} if vertical else {"w": ab(20)}))),
         sec("back", img(colour="FF1E1E1E")), state("Enabled", use("back")), state("Disabled", use("back")))

# Slider: a track line and a thumb.
look("DarkNevo/SliderThumb", prop("HorzFree", "true"),
     sec("thumb", img(A(t=ab(2), b=un(1, "BottomEdge", -2)))),
     state("Normal", use("thumb", colour=TEXT)), state("Hover", use("thumb", colour=HOVER_TEXT)),
     state("Pushed", use("thumb", colour=HOVER_TEXT)), state("Disabled", use("thumb", colour=DIM_TEXT)))
look("DarkNevo/Slider", prop("VerticalSlider", "false"), prop("Size", "{{0,150},{0,20}}"),
     area_named("ThumbTrackArea", FULL),
     child("DarkNevo/SliderThumb", "__auto_thumb__", A(w=ab(8))),
     sec("track", img(A(t=un(0.5, "Height", -2), h=ab(4)))),
     state("Enabled", use("track", colour=BORDER)), state("Disabled", use("track", colour="FF3A3A3A")))

# List boxes: the combo box's drop list, the item list box and its items.
def scrolled_areas(prefix, inset):
    base = dict(l=ab(inset), t=ab(inset), r=un(1, "RightEdge", -inset), b=un(1, "BottomEdge", -inset))
    h = dict(base, b=un(1, "BottomEdge", -12 - inset)); v = dict(base, r=un(1, "RightEdge", -12 - inset))
    hv = dict(base, r=un(1, "RightEdge", -12 - inset), b=un(1, "BottomEdge", -12 - inset))
    return [area_named(prefix, A(**base)), area_named(prefix + "HScroll", A(**h)),
            area_named(prefix + "VScroll", A(**v)), area_named(prefix + "HVScroll", A(**hv))]
scrollbars = [child("DarkNevo/HorizontalScrollbar", "__auto_hscrollbar__", A(h=ab(12)), valign="BottomAligned"),
              child("DarkNevo/VerticalScrollbar", "__auto_vscrollbar__", A(w=ab(12)), halign="RightAligned")]
look("DarkNevo/ComboDropList", *scrolled_areas("ItemRenderingArea", 2), *scrollbars,
     prop("ClippedByParent", "false"),
     sec("back", img(colour="FF262626"), frame(colour=BORDER)), state("Enabled", use("back")), state("Disabled", use("back")))
look("DarkNevo/ItemListbox", *scrolled_areas("ItemRenderArea", 2), *scrollbars,
     sec("back", img(colour=FIELD), frame(colour=BORDER)), state("Enabled", use("back")), state("Disabled", use("back")))
look("DarkNevo/ListboxItem", pdef("TextColour", "ColourRect", TEXT), pdef("SelectedTextColour", "ColourRect", HOVER_TEXT),
     pdef("SelectionColour", "ColourRect", SELECTION), prop("Selectable", "true"),
     area_named("ContentSize", A(w='<FontDim type="HorzExtent" padding="8"/>', h='<FontDim type="LineSpacing" padding="4"/>')),
     sec("label", txt(A(l=ab(4), r=un(1, "RightEdge", -4)), vf="CentreAligned")),
     sec("selection", img(cprop="SelectionColour")),
     state("Enabled", use("label", cprop="TextColour")), state("Disabled", use("label", colour=DIM_TEXT)),
     state("SelectedEnabled", use("selection"), use("label", cprop="SelectedTextColour")),
     state("SelectedDisabled", use("selection"), use("label", colour=DIM_TEXT)))

# Combo box: edit box, drop-down button and drop list.
look("DarkNevo/Combobox", prop("Size", "{{0,150},{0,24}}"),
     child("DarkNevo/ComboEditbox", "__auto_editbox__", A(r=un(1, "RightEdge", -20), h=un(1, "Height"))),
     child("DarkNevo/ComboDropList", "__auto_droplist__", A(t=un(1, "Height"), h=ab(100))),
     child("DarkNevo/ArrowDownButton", "__auto_button__", A(w=ab(20), h=un(1, "Height")), halign="RightAligned"),
     state("Enabled"), state("Disabled"))

# Spinner: edit box with increase and decrease buttons on the right.
look("DarkNevo/Spinner", prop("Size", "{{0,100},{0,24}}"),
     child("DarkNevo/Editbox", "__auto_editbox__", A(r=un(1, "RightEdge", -16))),
     child("DarkNevo/ArrowUpButton", "__auto_incbtn__", A(w=ab(16), h=un(0.5, "Height")), halign="RightAligned"),
     child("DarkNevo/ArrowDownButton", "__auto_decbtn__", A(w=ab(16), h=un(0.5, "Height")), halign="RightAligned", valign="BottomAligned"),
     state("Enabled"), state("Disabled"))

# Scrollable pane.
look("DarkNevo/ScrollablePane", area_named("ViewableArea", FULL),
     area_named("ViewableAreaHScroll", A(b=un(1, "BottomEdge", -12))), area_named("ViewableAreaVScroll", A(r=un(1, "RightEdge", -12))),
     area_named("ViewableAreaHVScroll", A(r=un(1, "RightEdge", -12), b=un(1, "BottomEdge", -12))),
     # The pane's content takes the viewable area, so its scroll bars sit outside it at the pane's own edges.
     child("DarkNevo/HorizontalScrollbar", "__auto_hscrollbar__", A(h=ab(12)), prop("NonClient", "true"), valign="BottomAligned"),
     child("DarkNevo/VerticalScrollbar", "__auto_vscrollbar__", A(w=ab(12)), prop("NonClient", "true"), halign="RightAligned"),
     state("Enabled"), state("Disabled"))

# Frame window with its title bar and close button.
look("DarkNevo/Titlebar", pdef("CaptionColour", "ColourRect", HOVER_TEXT),
     sec("back", img(colour="FF454545")), sec("caption", txt(A(l=ab(6), r=un(1, "RightEdge", -24)), vf="CentreAligned", hf="LeftAligned")),
     state("Active", use("back"), use("caption", cprop="CaptionColour")), state("Inactive", use("back"), use("caption", colour=TEXT)),
     state("Disabled", use("back"), use("caption", colour=DIM_TEXT)))
client_title = A(l=ab(1), t=ab(24), r=un(1, "RightEdge", -1), b=un(1, "BottomEdge", -1))
look("DarkNevo/FrameWindow", prop("Size", "{{0,300},{0,200}}"), pdef("Color", "ColourRect", PANEL),
     area_named("ClientWithTitleWithFrame", client_title), area_named("ClientWithTitleNoFrame", A(t=ab(24))),
     area_named("ClientNoTitleWithFrame", A(l=ab(1), t=ab(1), r=un(1, "RightEdge", -1), b=un(1, "BottomEdge", -1))),
     area_named("ClientNoTitleNoFrame", FULL),
     child("DarkNevo/Titlebar", "__auto_titlebar__", A(h=ab(24)), prop("NonClient", "true")),
     child("DarkNevo/PushButton", "__auto_closebutton__", A(w=ab(24), h=ab(24)), prop("Glyph", "Icons16px/close"),
           prop("RenderBackground", "false"), prop("NonClient", "true"), prop("AlwaysOnTop", "true"), halign="RightAligned"),
     sec("back", img(cprop="Color")), sec("frame", frame(colour=BORDER)),
     *[state(f"{a}{t}{f}", use("back"), *([use("frame")] if f == "WithFrame" else []))
       for a in ["Active", "Inactive", "Disabled"] for t in ["WithTitle", "NoTitle"] for f in ["WithFrame", "NoFrame"]])

# Tooltip.
look("DarkNevo/Tooltip", pdef("NormalTextColour", "ColourRect", HOVER_TEXT),
     area_named("TextArea", A(l=ab(6), t=ab(3), r=un(1, "RightEdge", -6), b=un(1, "BottomEdge", -3))),
     area_named("TextAreaWithoutPadding", FULL),
     sec("back", img(colour="F01E1E1E"), frame(colour=BORDER)),
     sec("label", txt(A(l=ab(6), t=ab(3), r=un(1, "RightEdge", -6), b=un(1, "BottomEdge", -3)), vf="CentreAligned", hf="LeftAligned")),
     state("Enabled", use("back"), use("label", cprop="NormalTextColour")), state("Disabled", use("back"), use("label", colour=DIM_TEXT)))

# Status icon and wait circle: one image in a colour, scaled to the window (the 32 pixel wait circle
# shows whole in an 18 pixel icon).
for name, image, colour in [("DarkNevo/StatusIcon", "", "FFFFFFFF"), ("DarkNevo/WaitCircle", "DarkNevoImg/WaitCircle", "FFFFFFFF")]:
    look(name, pdef("Image", "Image", image), pdef("Color", "ColourRect", colour), prop("Size", "{{0,18},{0,18}}"),
         prop("MousePassThroughEnabled", "true"),
         sec("image", img(prop="Image", cprop="Color")),
         state("Enabled", use("image")), state("Disabled", use("image")))

text = '<?xml version="1.0" encoding="UTF-8"?>\n<!-- The system\'s own dark skin: flat areas from one white brush, tinted by colour properties. -->\n<Falagard version="7">\n' + "\n".join(out) + "\n</Falagard>\n"
open(sys.argv[1], "w").write(text)
