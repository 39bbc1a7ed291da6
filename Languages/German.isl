; Vellumor Image: German interface texts (Deutsch). UTF-8.
; [FrmVellumor] sets properties of the main window's components (Component.Property=value);
; [Messages] holds the texts of the program's message boxes, where /n starts a new line.

[FrmVellumor]
BtnOpen.Caption=Ö&ffnen
BtnSaveAs.Caption=&Speichern
BtnNewVer.Caption=Hilfe
BtnFit.Hint=Einpassen
BtnReal.Hint=Originalgröße
BtnZoomOut.Hint=Vergrößern
BtnZoomIn.Hint=Verkleinern
TabSheet1.Caption=Standard
TabSheet2.Caption=Erweitert
Label6.Caption=Position
BtnLeft.Hint=Links
BtnTop.Hint=Oben
BtnRight.Hint=Rechts
BtnBottom.Hint=Unten
Label8.Caption=Abstand
Label7.Caption=Größe
Label10.Caption=Transparenz
Label12.Caption=Farbe
RadioButtonColor.Caption=Farbig
RadioButtonH.Caption=Grau
RadioButtonBW.Caption=Schwarzweiß
Label14.Caption=Alphakanal
CheckBoxRemoveAlpa.Caption=Alphakanal entfernen
Label11.Caption=Hintergrundfarbe
CheckBoxWave.Caption=Welle
Label3.Caption=Amplitude
Label4.Caption=Wellenlänge
Label5.Caption=Phase
M_Files.Caption=&Datei
M_Open.Caption=Ö&ffnen...
M_SaveAs.Caption=&Speichern unter...
M_Close.Caption=&Beenden
M_Language.Caption=Spr&achen
M_English.Caption=Englisch
M_German.Caption=Deutsch
M_Spanish.Caption=Spanisch
M_French.Caption=Französisch
M_Italian.Caption=Italienisch
M_Dutch.Caption=Niederländisch
OpenImageEnDialog1.Title=Bild öffnen
SaveImageEnDialog1.Title=Speichern unter
ColorDialog1.Title=Hintergrundfarbe

[Messages]
Ms_Error=Fehler
Ms_OpenError=Die Datei kann nicht geöffnet werden
Ms_Info=Information
Ms_Save=Die Datei wurde erfolgreich gespeichert./nKlicken Sie auf „OK“, um den Ordner zu öffnen, in dem die Datei liegt.
