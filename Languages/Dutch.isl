; Vellumor Image: Dutch interface texts (Nederlands). UTF-8.
; [FrmVellumor] sets properties of the main window's components (Component.Property=value);
; [Messages] holds the texts of the program's message boxes, where /n starts a new line.

[FrmVellumor]
BtnOpen.Caption=&Openen
BtnSaveAs.Caption=Op&slaan als
BtnNewVer.Caption=Help
BtnFit.Hint=Passend maken
BtnReal.Hint=Werkelijke grootte
BtnZoomOut.Hint=Inzoomen
BtnZoomIn.Hint=Uitzoomen
TabSheet1.Caption=Standaard
TabSheet2.Caption=Extra
Label6.Caption=Positie
BtnLeft.Hint=Links
BtnTop.Hint=Boven
BtnRight.Hint=Rechts
BtnBottom.Hint=Onder
Label8.Caption=Afstand
Label7.Caption=Grootte
Label10.Caption=Transparantie
Label12.Caption=Kleur
RadioButtonColor.Caption=In kleur
RadioButtonH.Caption=Grijs
RadioButtonBW.Caption=Zwart-wit
Label14.Caption=Alfakanaal
CheckBoxRemoveAlpa.Caption=Alfakanaal verwijderen
Label11.Caption=Achtergrondkleur
CheckBoxWave.Caption=Golf
Label3.Caption=Amplitude
Label4.Caption=Golflengte
Label5.Caption=Fase
M_Files.Caption=&Bestand
M_Open.Caption=&Openen...
M_SaveAs.Caption=Op&slaan als...
M_Close.Caption=&Afsluiten
M_Language.Caption=&Talen
M_English.Caption=Engels
M_German.Caption=Duits
M_Spanish.Caption=Spaans
M_French.Caption=Frans
M_Italian.Caption=Italiaans
M_Dutch.Caption=Nederlands
OpenImageEnDialog1.Title=Afbeelding openen
SaveImageEnDialog1.Title=Opslaan als
ColorDialog1.Title=Achtergrondkleur

[Messages]
Ms_Error=Fout
Ms_OpenError=Kan het bestand niet openen
Ms_Info=Informatie
Ms_Save=Het bestand is opgeslagen./nKlik op "OK" om de map te openen waarin het bestand staat.
