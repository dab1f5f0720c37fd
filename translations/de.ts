<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE" sourcelanguage="en_US">
<context>
    <name>Quorvane</name>
    <message>
        <source>QRVN Options</source>
        <translation>QRVN-Optionen</translation>
    </message>
    <message>
        <source>Views</source>
        <translation>Ansichten</translation>
    </message>
    <message>
        <source>Network</source>
        <translation>Netzwerk</translation>
    </message>
    <message>
        <source>&amp;Network</source>
        <translation>&amp;Netzwerk</translation>
    </message>
    <message>
        <source>Enter network to scan</source>
        <translation>Zu scannendes Netzwerk eingeben</translation>
    </message>
    <message>
        <source>History</source>
        <translation>Verlauf</translation>
    </message>
    <message>
        <source>Actions</source>
        <translation>Aktionen</translation>
    </message>
    <message>
        <source>Scan Network</source>
        <translation>Netzwerk scannen</translation>
    </message>
    <message>
        <source>Start the network scan</source>
        <translation>Den Netzwerk-Scan starten</translation>
    </message>
    <message>
        <source>Discover</source>
        <translation>Erkunden</translation>
    </message>
    <message>
        <source>Discover Network Information</source>
        <translation>Netzwerkinformationen erkunden</translation>
    </message>
    <message>
        <source>Management Port Scanner</source>
        <translation>Verwaltungsport-Scanner</translation>
    </message>
    <message>
        <source>Retrieve MAC Addresses</source>
        <translation>MAC-Adressen abrufen</translation>
    </message>
    <message>
        <source>Resolve MAC Addresses</source>
        <translation>MAC-Adressen auflösen</translation>
    </message>
    <message>
        <source>Port Scan</source>
        <translation>Port-Scan</translation>
    </message>
    <message>
        <source>Reverse DNS Lookup</source>
        <translation>Reverse-DNS-Abfrage</translation>
    </message>
    <message>
        <source>On</source>
        <translation>Ein</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Aus</translation>
    </message>
    <message>
        <source>Report Management</source>
        <translation>Berichtsverwaltung</translation>
    </message>
    <message>
        <source>Reports</source>
        <translation>Berichte</translation>
    </message>
    <message>
        <source>Statistics</source>
        <translation>Statistik</translation>
    </message>
    <message>
        <source>Report Details</source>
        <translation>Berichtsdetails</translation>
    </message>
    <message>
        <source>Set Report Title</source>
        <translation>Berichtstitel festlegen</translation>
    </message>
    <message>
        <source>Address Map</source>
        <translation>Adresskarte</translation>
    </message>
    <message>
        <source>View Options</source>
        <translation>Ansichtsoptionen</translation>
    </message>
    <message>
        <source>Group By</source>
        <translation>Gruppieren nach</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>Device Type</source>
        <translation>Gerätetyp</translation>
    </message>
    <message>
        <source>Sub Type</source>
        <translation>Untertyp</translation>
    </message>
    <message>
        <source>Column as Note</source>
        <translation>Spalte als Notiz</translation>
    </message>
    <message>
        <source>MAC Address</source>
        <translation>MAC-Adresse</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Keine</translation>
    </message>
    <message>
        <source>Visible Columns</source>
        <translation>Sichtbare Spalten</translation>
    </message>
    <message>
        <source>Stay On Top</source>
        <translation>Immer im Vordergrund</translation>
    </message>
    <message>
        <source>Keep the main windows on top of all other windows</source>
        <translation>Die Hauptfenster über allen anderen Fenstern halten</translation>
    </message>
    <message>
        <source>Lock Position</source>
        <translation>Position sperren</translation>
    </message>
    <message>
        <source>Lock window possition</source>
        <translation>Fensterposition sperren</translation>
    </message>
    <message>
        <source>Shadow</source>
        <translation>Schatten</translation>
    </message>
    <message>
        <source>You can select shadow style from options.</source>
        <translation>Den Schattenstil können Sie in den Optionen wählen.</translation>
    </message>
    <message>
        <source>Application Menu</source>
        <translation>Anwendungsmenü</translation>
    </message>
    <message>
        <source>IP List has changed</source>
        <translation>Die IP-Liste hat sich geändert</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>Minimieren</translation>
    </message>
    <message>
        <source>Maximize</source>
        <translation>Maximieren</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Ribbon</source>
        <translation>Menüband</translation>
    </message>
    <message>
        <source>Ribbon pages</source>
        <translation>Menüband-Seiten</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Save As...</source>
        <translation>Speichern unter...</translation>
    </message>
    <message>
        <source>Scan</source>
        <translation>Scannen</translation>
    </message>
    <message>
        <source>Scan MAC Address</source>
        <translation>MAC-Adressen scannen</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Drucken</translation>
    </message>
    <message>
        <source>Printer Setup...</source>
        <translation>Druckereinrichtung...</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>Senden</translation>
    </message>
    <message>
        <source>eMail</source>
        <translation>E-Mail</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Optionen</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>About...</source>
        <translation>Über...</translation>
    </message>
    <message>
        <source>Web Links</source>
        <translation>Weblinks</translation>
    </message>
    <message>
        <source>WiKi</source>
        <translation>Wiki</translation>
    </message>
    <message>
        <source>Product Page</source>
        <translation>Produktseite</translation>
    </message>
    <message>
        <source>Blog</source>
        <translation>Blog</translation>
    </message>
    <message>
        <source>Will open in the default browser</source>
        <translation>Wird im Standardbrowser geöffnet</translation>
    </message>
    <message>
        <source>Check Version</source>
        <translation>Version prüfen</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>Fortschritt</translation>
    </message>
    <message>
        <source>Show More information</source>
        <translation>Weitere Informationen anzeigen</translation>
    </message>
    <message>
        <source>Hide information</source>
        <translation>Informationen ausblenden</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Allgemein</translation>
    </message>
    <message>
        <source>Device Types</source>
        <translation>Gerätetypen</translation>
    </message>
    <message>
        <source>Port Scanner</source>
        <translation>Port-Scanner</translation>
    </message>
    <message>
        <source>MAC Library</source>
        <translation>MAC-Bibliothek</translation>
    </message>
    <message>
        <source>Always Refresh List</source>
        <translation>Liste immer neu aufbauen</translation>
    </message>
    <message>
        <source>Scan Every 1 Minute</source>
        <translation>Jede Minute scannen</translation>
    </message>
    <message>
        <source>Thorough Scan</source>
        <translation>Gründlicher Scan</translation>
    </message>
    <message>
        <source>Alternate Port Scan Method</source>
        <translation>Alternative Port-Scan-Methode</translation>
    </message>
    <message>
        <source>Always Scan Ports</source>
        <translation>Ports immer scannen</translation>
    </message>
    <message>
        <source>Exit Button Terminates Application</source>
        <translation>Schaltfläche „Beenden“ beendet die Anwendung</translation>
    </message>
    <message>
        <source>Resolve Manufacturer's</source>
        <translation>Hersteller auflösen</translation>
    </message>
    <message>
        <source>OUI List Present</source>
        <translation>OUI-Liste vorhanden</translation>
    </message>
    <message>
        <source>OUI List Not Present</source>
        <translation>OUI-Liste nicht vorhanden</translation>
    </message>
    <message>
        <source>Get MAC OUI List</source>
        <translation>MAC-OUI-Liste holen</translation>
    </message>
    <message>
        <source>Appearance</source>
        <translation>Darstellung</translation>
    </message>
    <message>
        <source>Theme</source>
        <translation>Design</translation>
    </message>
    <message>
        <source>&amp;Theme</source>
        <translation>&amp;Design</translation>
    </message>
    <message>
        <source>Show Subtypes</source>
        <translation>Untertypen anzeigen</translation>
    </message>
    <message>
        <source>Full Shadow</source>
        <translation>Voller Schatten</translation>
    </message>
    <message>
        <source>Do not remove results of a previous scan</source>
        <translation>Ergebnisse eines früheren Scans nicht entfernen</translation>
    </message>
    <message>
        <source>Show Ports</source>
        <translation>Ports anzeigen</translation>
    </message>
    <message>
        <source>MAC OUI Grouping</source>
        <translation>MAC-OUI-Gruppierung</translation>
    </message>
    <message>
        <source>Activate Grouping</source>
        <translation>Gruppierung aktivieren</translation>
    </message>
    <message>
        <source>The higher the level the most manufacturer names will be grouped. The algorithm used is the Levenshtein distance.</source>
        <translation>Je höher die Stufe, desto mehr Herstellernamen werden zusammengefasst. Verwendet wird die Levenshtein-Distanz.</translation>
    </message>
    <message>
        <source>Level: %1</source>
        <translation>Stufe: %1</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Sprache</translation>
    </message>
    <message>
        <source>&amp;Language</source>
        <translation>&amp;Sprache</translation>
    </message>
    <message>
        <source>&amp;Port</source>
        <translation>&amp;Port</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Beschreibung</translation>
    </message>
    <message>
        <source>&amp;Description</source>
        <translation>&amp;Beschreibung</translation>
    </message>
    <message>
        <source>Port Number</source>
        <translation>Portnummer</translation>
    </message>
    <message>
        <source>Port Description</source>
        <translation>Portbeschreibung</translation>
    </message>
    <message>
        <source>Add Port</source>
        <translation>Port hinzufügen</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
</context>
<context>
    <name>QWidget</name>
    <message>
        <source>Press F1 for more help.</source>
        <translation>Drücken Sie F1 für weitere Hilfe.</translation>
    </message>
</context>
</TS>
