#pragma once
// The toolkit's edit box with Control+A selecting the whole text. Every edit box of the skin, those
// inside combo boxes and spinners included, is one of these.

#include <CEGUI/widgets/Editbox.h>

#include "daxo_export.h"

namespace daxo {

class DAXO_EXPORT Editbox : public CEGUI::Editbox {
public:
    static const CEGUI::String WidgetTypeName;

    Editbox(const CEGUI::String& type, const CEGUI::String& name);
    ~Editbox() override;

protected:
    // The toolkit's key handling, then Control+A selects everything.
    void onKeyDown(CEGUI::KeyEventArgs& e) override;
};

}  // namespace daxo
