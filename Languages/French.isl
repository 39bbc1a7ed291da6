; Vellumor Image: French interface texts (Français). UTF-8.
; [FrmVellumor] sets properties of the main window's components (Component.Property=value);
; [Messages] holds the texts of the program's message boxes, where /n starts a new line.

[FrmVellumor]
BtnOpen.Caption=&Ouvrir
BtnSaveAs.Caption=&Enregistrer
BtnNewVer.Caption=Aide
BtnFit.Hint=Ajuster
BtnReal.Hint=Taille réelle
BtnZoomOut.Hint=Zoom avant
BtnZoomIn.Hint=Zoom arrière
TabSheet1.Caption=Standard
TabSheet2.Caption=Avancé
Label6.Caption=Position
BtnLeft.Hint=Gauche
BtnTop.Hint=Haut
BtnRight.Hint=Droite
BtnBottom.Hint=Bas
Label8.Caption=Écart
Label7.Caption=Taille
Label10.Caption=Transparence
Label12.Caption=Couleur
RadioButtonColor.Caption=Couleur
RadioButtonH.Caption=Gris
RadioButtonBW.Caption=Noir et blanc
Label14.Caption=Canal alpha
CheckBoxRemoveAlpa.Caption=Supprimer le canal alpha
Label11.Caption=Couleur de fond
CheckBoxWave.Caption=Onde
Label3.Caption=Amplitude
Label4.Caption=Longueur
Label5.Caption=Phase
M_Files.Caption=&Fichier
M_Open.Caption=&Ouvrir...
M_SaveAs.Caption=&Enregistrer sous...
M_Close.Caption=&Quitter
M_Language.Caption=&Langues
M_English.Caption=Anglais
M_German.Caption=Allemand
M_Spanish.Caption=Espagnol
M_French.Caption=Français
M_Italian.Caption=Italien
M_Dutch.Caption=Néerlandais
OpenImageEnDialog1.Title=Ouvrir une image
SaveImageEnDialog1.Title=Enregistrer sous
ColorDialog1.Title=Couleur de fond

[Messages]
Ms_Error=Erreur
Ms_OpenError=Impossible d'ouvrir le fichier
Ms_Info=Information
Ms_Save=Le fichier a été enregistré./nCliquez sur « OK » pour ouvrir le dossier qui contient le fichier.
