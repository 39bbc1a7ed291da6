; Vellumor Image: Italian interface texts (Italiano). UTF-8.
; [FrmVellumor] sets properties of the main window's components (Component.Property=value);
; [Messages] holds the texts of the program's message boxes, where /n starts a new line.

[FrmVellumor]
BtnOpen.Caption=&Apri
BtnSaveAs.Caption=&Salva
BtnNewVer.Caption=Guida
BtnFit.Hint=Adatta
BtnReal.Hint=Dimensioni reali
BtnZoomOut.Hint=Ingrandisci
BtnZoomIn.Hint=Riduci
TabSheet1.Caption=Standard
TabSheet2.Caption=Avanzate
Label6.Caption=Posizione
BtnLeft.Hint=Sinistra
BtnTop.Hint=Sopra
BtnRight.Hint=Destra
BtnBottom.Hint=Sotto
Label8.Caption=Distanza
Label7.Caption=Dimensione
Label10.Caption=Trasparenza
Label12.Caption=Colore
RadioButtonColor.Caption=A colori
RadioButtonH.Caption=Grigio
RadioButtonBW.Caption=Bianco e nero
Label14.Caption=Canale alfa
CheckBoxRemoveAlpa.Caption=Rimuovi il canale alfa
Label11.Caption=Colore di sfondo
CheckBoxWave.Caption=Onda
Label3.Caption=Ampiezza
Label4.Caption=Lunghezza
Label5.Caption=Fase
M_Files.Caption=&File
M_Open.Caption=&Apri...
M_SaveAs.Caption=&Salva con nome...
M_Close.Caption=&Esci
M_Language.Caption=&Lingue
M_English.Caption=Inglese
M_German.Caption=Tedesco
M_Spanish.Caption=Spagnolo
M_French.Caption=Francese
M_Italian.Caption=Italiano
M_Dutch.Caption=Olandese
OpenImageEnDialog1.Title=Apri immagine
SaveImageEnDialog1.Title=Salva con nome
ColorDialog1.Title=Colore di sfondo

[Messages]
Ms_Error=Errore
Ms_OpenError=Impossibile aprire il file
Ms_Info=Informazioni
Ms_Save=Il file è stato salvato correttamente./nFare clic su "OK" per aprire la cartella che contiene il file.
