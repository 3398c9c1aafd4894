// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The object names of the wizard window's controls: the names its design gives them, so that each
// behaviour can be traced to its control. The layout code names the controls with these, and the
// tests find them by these.
namespace tovrell::gui::ControlName {

// Each value equals its constant's name, so renaming one string breaks every lookup by that name,
// in the layout and in the tests alike. AccessibleRoles.cpp compares window names with the literal
// "Form1" rather than with this constant, so the two strings must be changed together.
inline const QString Form1 = QStringLiteral("Form1");
// The numbered names follow one pattern. Adding a control means adding its constant here, so that
// the layout code and the tests share the same string.
inline const QString Panel1 = QStringLiteral("Panel1");
inline const QString Panel2 = QStringLiteral("Panel2");
inline const QString Panel3 = QStringLiteral("Panel3");
inline const QString Panel4 = QStringLiteral("Panel4");
inline const QString Panel5 = QStringLiteral("Panel5");
inline const QString Panel6 = QStringLiteral("Panel6");
inline const QString Panel7 = QStringLiteral("Panel7");
inline const QString Panel8 = QStringLiteral("Panel8");
inline const QString Panel9 = QStringLiteral("Panel9");
inline const QString Panel10 = QStringLiteral("Panel10");
inline const QString Panel11 = QStringLiteral("Panel11");
// The Image names are used only as object names. Nothing here ties an image to a particular file.
inline const QString Image1 = QStringLiteral("Image1");
inline const QString Image2 = QStringLiteral("Image2");
inline const QString Image3 = QStringLiteral("Image3");
inline const QString Image4 = QStringLiteral("Image4");
inline const QString Image5 = QStringLiteral("Image5");
inline const QString Image6 = QStringLiteral("Image6");
inline const QString Image7 = QStringLiteral("Image7");
inline const QString Image8 = QStringLiteral("Image8");
inline const QString Image9 = QStringLiteral("Image9");
inline const QString Image10 = QStringLiteral("Image10");
// The label numbers run from 1 to 26 without gaps.
inline const QString Label1 = QStringLiteral("Label1");
inline const QString Label2 = QStringLiteral("Label2");
inline const QString Label3 = QStringLiteral("Label3");
inline const QString Label4 = QStringLiteral("Label4");
inline const QString Label5 = QStringLiteral("Label5");
inline const QString Label6 = QStringLiteral("Label6");
inline const QString Label7 = QStringLiteral("Label7");
inline const QString Label8 = QStringLiteral("Label8");
inline const QString Label9 = QStringLiteral("Label9");
inline const QString Label10 = QStringLiteral("Label10");
inline const QString Label11 = QStringLiteral("Label11");
inline const QString Label12 = QStringLiteral("Label12");
inline const QString Label13 = QStringLiteral("Label13");
inline const QString Label14 = QStringLiteral("Label14");
inline const QString Label15 = QStringLiteral("Label15");
inline const QString Label16 = QStringLiteral("Label16");
inline const QString Label17 = QStringLiteral("Label17");
inline const QString Label18 = QStringLiteral("Label18");
inline const QString Label19 = QStringLiteral("Label19");
inline const QString Label20 = QStringLiteral("Label20");
inline const QString Label21 = QStringLiteral("Label21");
inline const QString Label22 = QStringLiteral("Label22");
inline const QString Label23 = QStringLiteral("Label23");
inline const QString Label24 = QStringLiteral("Label24");
inline const QString Label25 = QStringLiteral("Label25");
// ChangesArea is the one name in this list that breaks the numbered pattern, and it sits between
// Label25 and Label26.
inline const QString ChangesArea = QStringLiteral("ChangesArea");
inline const QString Label26 = QStringLiteral("Label26");
// Each labelled edit's caption has its own name, built by captionOf below rather than listed here.
inline const QString LabeledEdit1 = QStringLiteral("LabeledEdit1");
inline const QString LabeledEdit2 = QStringLiteral("LabeledEdit2");
inline const QString LabeledEdit3 = QStringLiteral("LabeledEdit3");
inline const QString LabeledEdit4 = QStringLiteral("LabeledEdit4");
inline const QString SpeedButton1 = QStringLiteral("SpeedButton1");
// There are 22 BitBtn names, from BitBtn1 to BitBtn22.
inline const QString BitBtn1 = QStringLiteral("BitBtn1");
inline const QString BitBtn2 = QStringLiteral("BitBtn2");
inline const QString BitBtn3 = QStringLiteral("BitBtn3");
inline const QString BitBtn4 = QStringLiteral("BitBtn4");
inline const QString BitBtn5 = QStringLiteral("BitBtn5");
inline const QString BitBtn6 = QStringLiteral("BitBtn6");
inline const QString BitBtn7 = QStringLiteral("BitBtn7");
inline const QString BitBtn8 = QStringLiteral("BitBtn8");
inline const QString BitBtn9 = QStringLiteral("BitBtn9");
inline const QString BitBtn10 = QStringLiteral("BitBtn10");
inline const QString BitBtn11 = QStringLiteral("BitBtn11");
inline const QString BitBtn12 = QStringLiteral("BitBtn12");
inline const QString BitBtn13 = QStringLiteral("BitBtn13");
inline const QString BitBtn14 = QStringLiteral("BitBtn14");
inline const QString BitBtn15 = QStringLiteral("BitBtn15");
inline const QString BitBtn16 = QStringLiteral("BitBtn16");
inline const QString BitBtn17 = QStringLiteral("BitBtn17");
inline const QString BitBtn18 = QStringLiteral("BitBtn18");
inline const QString BitBtn19 = QStringLiteral("BitBtn19");
inline const QString BitBtn20 = QStringLiteral("BitBtn20");
inline const QString BitBtn21 = QStringLiteral("BitBtn21");
inline const QString BitBtn22 = QStringLiteral("BitBtn22");
inline const QString Memo1 = QStringLiteral("Memo1");
inline const QString Memo2 = QStringLiteral("Memo2");
inline const QString Memo3 = QStringLiteral("Memo3");
inline const QString Memo4 = QStringLiteral("Memo4");
inline const QString RadioButton1 = QStringLiteral("RadioButton1");
inline const QString RadioButton2 = QStringLiteral("RadioButton2");
inline const QString RadioButton3 = QStringLiteral("RadioButton3");
inline const QString RadioButton4 = QStringLiteral("RadioButton4");
inline const QString RadioButton5 = QStringLiteral("RadioButton5");
inline const QString RadioButton6 = QStringLiteral("RadioButton6");
inline const QString Edit1 = QStringLiteral("Edit1");
// PageView, ReadJob and ApplyJob name objects, not only widgets. ApplyJob is also a class in
// tovrell::gui, and the nested ControlName namespace keeps this string from clashing with it.
inline const QString PageView = QStringLiteral("PageView");
inline const QString ReadJob = QStringLiteral("ReadJob");
inline const QString ApplyJob = QStringLiteral("ApplyJob");

// The caption label above a labelled edit.
inline QString captionOf(const QString &edit)
{
    // For example, captionOf(LabeledEdit1) gives "LabeledEdit1EditLabel". The function only builds
    // the name and does not check that such an edit exists.
    return edit + QStringLiteral("EditLabel");
}

} // namespace tovrell::gui::ControlName
