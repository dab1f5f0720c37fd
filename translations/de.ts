<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE" sourcelanguage="en_US">
<context>
    <name>AddressMap</name>
    <message>
        <source>not in the host list</source>
        <translation>nicht in der Host-Liste</translation>
    </message>
    <message>
        <source> (This PC)</source>
        <translation> (Dieser PC)</translation>
    </message>
    <message>
        <source> (Gateway)</source>
        <translation> (Gateway)</translation>
    </message>
    <message>
        <source>Name: %1</source>
        <translation>Name: %1</translation>
    </message>
    <message>
        <source>MAC: %1</source>
        <translation>MAC: %1</translation>
    </message>
    <message>
        <source>Vendor: %1</source>
        <translation>Hersteller: %1</translation>
    </message>
</context>
<context>
    <name>CompareReportsDialog</name>
    <message>
        <source>No report is stored yet: save one first.</source>
        <translation>Es ist noch kein Bericht gespeichert: Speichern Sie zuerst einen.</translation>
    </message>
    <message>
        <source>Nothing else of this network to compare it with.</source>
        <translation>Von diesem Netzwerk gibt es nichts anderes zum Vergleichen.</translation>
    </message>
    <message>
        <source>Only reports of the same network are offered as the later one.</source>
        <translation>Als späterer Bericht werden nur Berichte desselben Netzwerks angeboten.</translation>
    </message>
    <message>
        <source>Choose two reports of one network to compare</source>
        <translation>Wählen Sie zwei Berichte eines Netzwerks zum Vergleichen</translation>
    </message>
    <message>
        <source>Compare Reports</source>
        <translation>Berichte vergleichen</translation>
    </message>
    <message>
        <source>&amp;Earlier report</source>
        <translation>&amp;Früherer Bericht</translation>
    </message>
    <message>
        <source>&amp;Later report</source>
        <translation>&amp;Späterer Bericht</translation>
    </message>
    <message>
        <source>&amp;Compare</source>
        <translation>&amp;Vergleichen</translation>
    </message>
</context>
<context>
    <name>Conversions</name>
    <message>
        <source>&apos;%1&apos; is not a valid integer value</source>
        <translation>„%1“ ist keine gültige Ganzzahl</translation>
    </message>
</context>
<context>
    <name>DesktopNotification</name>
    <message>
        <source>Cannot show a desktop notification</source>
        <translation>Eine Desktop-Benachrichtigung kann nicht angezeigt werden</translation>
    </message>
    <message>
        <source>no session bus (%1).</source>
        <translation>kein Sitzungsbus (%1).</translation>
    </message>
</context>
<context>
    <name>DeviceHistoryDialog</name>
    <message>
        <source>Device History</source>
        <translation>Geräteverlauf</translation>
    </message>
    <message>
        <source>Sightings</source>
        <translation>Sichtungen</translation>
    </message>
    <message>
        <source>Scan Time</source>
        <translation>Scan-Zeit</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>Adresse</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>MAC Address</source>
        <translation>MAC-Adresse</translation>
    </message>
    <message>
        <source>Device History of %1</source>
        <translation>Geräteverlauf von %1</translation>
    </message>
    <message>
        <source>Device %1 on %2</source>
        <translation>Gerät %1 in %2</translation>
    </message>
    <message>
        <source>Loading…</source>
        <translation>Wird geladen …</translation>
    </message>
    <message>
        <source>The history has no record of %1 on %2 yet.</source>
        <translation>Der Verlauf kennt %1 in %2 noch nicht.</translation>
    </message>
    <message>
        <source>Device %1 on %2: first seen %3, last seen %4, scans: %5</source>
        <translation>Gerät %1 in %2: zuerst gesehen %3, zuletzt gesehen %4, Scans: %5</translation>
    </message>
    <message>
        <source>Sightings: %1</source>
        <translation>Sichtungen: %1</translation>
    </message>
</context>
<context>
    <name>DeviceInventoryModel</name>
    <message>
        <source>none</source>
        <translation>keine</translation>
    </message>
    <message>
        <source>MAC Address</source>
        <translation>MAC-Adresse</translation>
    </message>
    <message>
        <source>Addresses</source>
        <translation>Adressen</translation>
    </message>
    <message>
        <source>Names</source>
        <translation>Namen</translation>
    </message>
    <message>
        <source>Vendor</source>
        <translation>Hersteller</translation>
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
        <source>First Seen</source>
        <translation>Zuerst gesehen</translation>
    </message>
    <message>
        <source>Last Seen</source>
        <translation>Zuletzt gesehen</translation>
    </message>
    <message>
        <source>Scans</source>
        <translation>Scans</translation>
    </message>
</context>
<context>
    <name>DevicesWindow</name>
    <message>
        <source>No scan has been recorded yet: there is no history at %1.</source>
        <translation>Noch kein Scan aufgezeichnet: unter %1 gibt es keinen Verlauf.</translation>
    </message>
    <message>
        <source>Devices</source>
        <translation>Geräte</translation>
    </message>
    <message>
        <source>Filter</source>
        <translation>Filter</translation>
    </message>
    <message>
        <source>Text in any column</source>
        <translation>Text in einer beliebigen Spalte</translation>
    </message>
    <message>
        <source>&amp;Filter:</source>
        <translation>&amp;Filter:</translation>
    </message>
    <message>
        <source>&amp;New in the last</source>
        <translation>&amp;Neu in den letzten</translation>
    </message>
    <message>
        <source> days</source>
        <translation> Tagen</translation>
    </message>
    <message>
        <source>Number of days</source>
        <translation>Anzahl der Tage</translation>
    </message>
    <message>
        <source>Devices of %1</source>
        <translation>Geräte in %1</translation>
    </message>
    <message>
        <source>No network is chosen</source>
        <translation>Kein Netzwerk gewählt</translation>
    </message>
    <message>
        <source>Every device seen on %1</source>
        <translation>Alle Geräte, die in %1 gesehen wurden</translation>
    </message>
    <message>
        <source>Type a network in the network box to see its devices.</source>
        <translation>Geben Sie im Netzwerkfeld ein Netzwerk ein, um seine Geräte zu sehen.</translation>
    </message>
    <message>
        <source>Loading…</source>
        <translation>Wird geladen …</translation>
    </message>
    <message>
        <source>No device of %1 has been recorded yet.</source>
        <translation>Noch kein Gerät in %1 aufgezeichnet.</translation>
    </message>
    <message>
        <source>Devices: %1</source>
        <translation>Geräte: %1</translation>
    </message>
    <message>
        <source>Devices shown: %1 of %2</source>
        <translation>Angezeigte Geräte: %1 von %2</translation>
    </message>
</context>
<context>
    <name>ErrorBox</name>
    <message>
        <source>An unexpected error occurred.</source>
        <translation>Ein unerwarteter Fehler ist aufgetreten.</translation>
    </message>
</context>
<context>
    <name>Hash</name>
    <message>
        <source>Cannot read %1: %2</source>
        <translation>%1 kann nicht gelesen werden: %2</translation>
    </message>
</context>
<context>
    <name>HistoryController</name>
    <message>
        <source>A new device on %1</source>
        <translation>Ein neues Gerät in %1</translation>
    </message>
    <message>
        <source>%1 new devices on %2</source>
        <translation>%1 neue Geräte in %2</translation>
    </message>
    <message>
        <source>and %1 more</source>
        <translation>und %1 weitere</translation>
    </message>
</context>
<context>
    <name>HostListDiff</name>
    <message>
        <source>No changes</source>
        <translation>Keine Änderungen</translation>
    </message>
    <message>
        <source>New: %1</source>
        <translation>Neu: %1</translation>
    </message>
    <message>
        <source>Gone: %1</source>
        <translation>Fehlt: %1</translation>
    </message>
    <message>
        <source>Moved: %1 -&gt; %2 (%3)</source>
        <translation>Umgezogen: %1 -&gt; %2 (%3)</translation>
    </message>
    <message>
        <source>Changed: %1, %2</source>
        <translation>Geändert: %1, %2</translation>
    </message>
</context>
<context>
    <name>HostListGrouping</name>
    <message>
        <source>(unknown)</source>
        <translation>(unbekannt)</translation>
    </message>
</context>
<context>
    <name>HostListModel</name>
    <message>
        <source>From %1</source>
        <translation>Von %1</translation>
    </message>
    <message>
        <source>Also %1: %2</source>
        <translation>Außerdem %1: %2</translation>
    </message>
    <message>
        <source>%1 (suggested)</source>
        <translation>%1 (vorgeschlagen)</translation>
    </message>
    <message>
        <source>%1 (suggested by %2)</source>
        <translation>%1 (vorgeschlagen wegen %2)</translation>
    </message>
    <message>
        <source>Suggested by %1; confirm it in the host menu</source>
        <translation>Vorgeschlagen wegen %1; im Host-Menü bestätigen</translation>
    </message>
</context>
<context>
    <name>HostListView</name>
    <message>
        <source>Host list</source>
        <translation>Host-Liste</translation>
    </message>
</context>
<context>
    <name>HttpClient</name>
    <message>
        <source>The server did not send its whole answer within %1, the limit of this transfer: it was stopped.</source>
        <translation>Der Server hat seine Antwort nicht innerhalb von %1, der Grenze dieser Übertragung, vollständig gesendet: Sie wurde abgebrochen.</translation>
    </message>
    <message>
        <source>1 minute</source>
        <translation>1 Minute</translation>
    </message>
    <message>
        <source>%1 minutes</source>
        <translation>%1 Minuten</translation>
    </message>
    <message>
        <source>1 second</source>
        <translation>1 Sekunde</translation>
    </message>
    <message>
        <source>%1 seconds</source>
        <translation>%1 Sekunden</translation>
    </message>
    <message>
        <source>Cannot set up the HTTP transfer (out of memory).</source>
        <translation>Die HTTP-Übertragung kann nicht eingerichtet werden (kein Speicher mehr frei).</translation>
    </message>
    <message>
        <source>Cannot set up the HTTP transfer: %1</source>
        <translation>Die HTTP-Übertragung kann nicht eingerichtet werden: %1</translation>
    </message>
    <message>
        <source>Cannot set up the HTTP transfer.</source>
        <translation>Die HTTP-Übertragung kann nicht eingerichtet werden.</translation>
    </message>
    <message>
        <source>The transfer was stopped.</source>
        <translation>Die Übertragung wurde abgebrochen.</translation>
    </message>
    <message>
        <source>The server&apos;s answer is larger than %1 bytes, more than this transfer accepts.</source>
        <translation>Die Antwort des Servers ist größer als %1 Bytes, mehr als diese Übertragung annimmt.</translation>
    </message>
    <message>
        <source>The HTTP transfer ended without a result.</source>
        <translation>Die HTTP-Übertragung endete ohne Ergebnis.</translation>
    </message>
    <message>
        <source>The HTTP transfer failed: %1</source>
        <translation>Die HTTP-Übertragung ist fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>The HTTP client is still busy with another request. Wait until it has finished, then try again.</source>
        <translation>Der HTTP-Client ist noch mit einer anderen Anfrage beschäftigt. Warten Sie, bis sie beendet ist, und versuchen Sie es dann erneut.</translation>
    </message>
    <message>
        <source>This program was built without an HTTP transport.</source>
        <translation>Dieses Programm wurde ohne HTTP-Transport erstellt.</translation>
    </message>
    <message>
        <source>The HTTP transfer failed.</source>
        <translation>Die HTTP-Übertragung ist fehlgeschlagen.</translation>
    </message>
    <message>
        <source>Cannot start the HTTP transfer: %1</source>
        <translation>Die HTTP-Übertragung kann nicht gestartet werden: %1</translation>
    </message>
    <message>
        <source>the system refused a new thread.</source>
        <translation>Das System hat einen neuen Thread verweigert.</translation>
    </message>
</context>
<context>
    <name>IPUtils</name>
    <message>
        <source>&apos;%1&apos; is not a valid IPv4 address</source>
        <translation>„%1“ ist keine gültige IPv4-Adresse</translation>
    </message>
</context>
<context>
    <name>IcmpEcho</name>
    <message>
        <source>&lt;path of the program&gt;</source>
        <translation>&lt;Pfad des Programms&gt;</translation>
    </message>
    <message>
        <source>A ping socket may not be opened: net.ipv4.ping_group_range does not include your group</source>
        <translation>Ein Ping-Socket darf nicht geöffnet werden: net.ipv4.ping_group_range schließt Ihre Gruppe nicht ein</translation>
    </message>
    <message>
        <source>Cannot open a ping socket: %1</source>
        <translation>Ein Ping-Socket kann nicht geöffnet werden: %1</translation>
    </message>
    <message>
        <source>A raw ICMP socket may not be opened: the program lacks cap_net_raw</source>
        <translation>Ein Raw-ICMP-Socket darf nicht geöffnet werden: Dem Programm fehlt cap_net_raw</translation>
    </message>
    <message>
        <source>Cannot open a raw ICMP socket: %1</source>
        <translation>Ein Raw-ICMP-Socket kann nicht geöffnet werden: %1</translation>
    </message>
    <message>
        <source>Cannot open an ICMP socket: %1</source>
        <translation>Ein ICMP-Socket kann nicht geöffnet werden: %1</translation>
    </message>
    <message>
        <source>No answer from %1: this computer could not reach it</source>
        <translation>Keine Antwort von %1: Dieser Computer konnte die Adresse nicht erreichen</translation>
    </message>
    <message>
        <source>ICMP is not permitted for this user: neither a ping socket (net.ipv4.ping_group_range does not include your group) nor a raw socket (the program lacks cap_net_raw) could be opened. Allow it with: sudo sysctl -w net.ipv4.ping_group_range=&quot;0 2147483647&quot;, or: sudo setcap cap_net_raw+p %1</source>
        <translation>ICMP ist für diesen Benutzer nicht erlaubt: Weder ein Ping-Socket (net.ipv4.ping_group_range schließt Ihre Gruppe nicht ein) noch ein Raw-Socket (dem Programm fehlt cap_net_raw) konnte geöffnet werden. Erlauben Sie es mit: sudo sysctl -w net.ipv4.ping_group_range=&quot;0 2147483647&quot; oder: sudo setcap cap_net_raw+p %1</translation>
    </message>
    <message>
        <source>Cannot set the TTL: %1</source>
        <translation>Die TTL kann nicht gesetzt werden: %1</translation>
    </message>
    <message>
        <source>Waiting for the answer failed: %1</source>
        <translation>Das Warten auf die Antwort ist fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not an IPv4 address</source>
        <translation>„%1“ ist keine IPv4-Adresse</translation>
    </message>
    <message>
        <source>Cannot send to %1: %2</source>
        <translation>An %1 kann nicht gesendet werden: %2</translation>
    </message>
    <message>
        <source>No answer from %1 within %2 ms</source>
        <translation>Keine Antwort von %1 innerhalb von %2 ms</translation>
    </message>
    <message>
        <source> (%1 reported ICMP type %2, code %3)</source>
        <translation> (%1 meldete ICMP-Typ %2, Code %3)</translation>
    </message>
</context>
<context>
    <name>IcmpSocket</name>
    <message>
        <source>Cannot start reading the ICMP socket</source>
        <translation>Das Lesen des ICMP-Sockets kann nicht gestartet werden</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not an IPv4 address</source>
        <translation>„%1“ ist keine IPv4-Adresse</translation>
    </message>
    <message>
        <source>Cannot send to %1: %2</source>
        <translation>An %1 kann nicht gesendet werden: %2</translation>
    </message>
    <message>
        <source>No answer from %1 within %2 ms</source>
        <translation>Keine Antwort von %1 innerhalb von %2 ms</translation>
    </message>
    <message>
        <source> (%1 reported ICMP type %2, code %3)</source>
        <translation> (%1 meldete ICMP-Typ %2, Code %3)</translation>
    </message>
</context>
<context>
    <name>LineFile</name>
    <message>
        <source>line %1 holds a NUL character, which ends the text for every reader</source>
        <translation>Zeile %1 enthält ein NUL-Zeichen, das den Text für jedes lesende Programm beendet</translation>
    </message>
    <message>
        <source>Cannot read %1: %2</source>
        <translation>%1 kann nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>Cannot write %1: %2</source>
        <translation>%1 kann nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <source>it is a folder</source>
        <translation>es ist ein Ordner</translation>
    </message>
</context>
<context>
    <name>LongOperationGate</name>
    <message>
        <source>%1 is running: wait until it has finished</source>
        <translation>%1 läuft: Warten Sie, bis der Vorgang beendet ist</translation>
    </message>
    <message>
        <source>A scan</source>
        <translation>Ein Scan</translation>
    </message>
    <message>
        <source>The MAC retrieval</source>
        <translation>Die MAC-Ermittlung</translation>
    </message>
    <message>
        <source>The port scan</source>
        <translation>Der Port-Scan</translation>
    </message>
    <message>
        <source>A report load</source>
        <translation>Das Laden eines Berichts</translation>
    </message>
</context>
<context>
    <name>MacAssociationDialog</name>
    <message>
        <source>Would you like to update the entry?</source>
        <translation>Möchten Sie den Eintrag aktualisieren?</translation>
    </message>
    <message>
        <source>You can update the MAC Association or discard the change by selecting cancel.</source>
        <translation>Sie können die MAC-Zuordnung aktualisieren oder die Änderung mit „Abbrechen“ verwerfen.</translation>
    </message>
    <message>
        <source>MAC Association finished</source>
        <translation>MAC-Zuordnung abgeschlossen</translation>
    </message>
    <message>
        <source>MAC Association Updated</source>
        <translation>MAC-Zuordnung aktualisiert</translation>
    </message>
    <message>
        <source>MAC Association unchanged</source>
        <translation>MAC-Zuordnung unverändert</translation>
    </message>
    <message>
        <source>MAC Association already exists</source>
        <translation>MAC-Zuordnung existiert bereits</translation>
    </message>
    <message>
        <source>MAC Library</source>
        <translation>MAC-Bibliothek</translation>
    </message>
    <message>
        <source>Update Entry</source>
        <translation>Eintrag aktualisieren</translation>
    </message>
    <message>
        <source>Show More information</source>
        <translation>Weitere Informationen anzeigen</translation>
    </message>
    <message>
        <source>Hide information</source>
        <translation>Informationen ausblenden</translation>
    </message>
</context>
<context>
    <name>MacController</name>
    <message>
        <source>This window was built without MAC lookups.</source>
        <translation>Dieses Fenster wurde ohne MAC-Abfragen erstellt.</translation>
    </message>
    <message>
        <source>The host list is empty: scan a network first, then retrieve the MAC addresses.</source>
        <translation>Die Host-Liste ist leer: Scannen Sie zuerst ein Netzwerk und ermitteln Sie dann die MAC-Adressen.</translation>
    </message>
    <message>
        <source>The MAC retrieval could not start.</source>
        <translation>Die MAC-Ermittlung konnte nicht gestartet werden.</translation>
    </message>
    <message>
        <source>The MAC Address reported will not be correct or even valid</source>
        <translation>Die gemeldete MAC-Adresse wird nicht korrekt oder nicht einmal gültig sein</translation>
    </message>
    <message>
        <source>You are trying to retrieve the MAC of an alien network</source>
        <translation>Sie versuchen, die MAC eines fremden Netzwerks zu ermitteln</translation>
    </message>
</context>
<context>
    <name>MacLibrary</name>
    <message>
        <source>Cannot write %1: it could not be read at start and is left as it was</source>
        <translation>%1 kann nicht geschrieben werden: Die Datei konnte beim Start nicht gelesen werden und bleibt, wie sie war</translation>
    </message>
</context>
<context>
    <name>MailDelivery</name>
    <message>
        <source>The previous eMail is still being sent</source>
        <translation>Die vorige E-Mail wird noch gesendet</translation>
    </message>
</context>
<context>
    <name>MainIPListMenu</name>
    <message>
        <source>Add to Library Failed, Device Type is empty</source>
        <translation>Hinzufügen zur Bibliothek fehlgeschlagen, der Gerätetyp ist leer</translation>
    </message>
    <message>
        <source>Add to Library Finished</source>
        <translation>Zur Bibliothek hinzugefügt</translation>
    </message>
    <message>
        <source>Device History…</source>
        <translation>Geräteverlauf …</translation>
    </message>
</context>
<context>
    <name>ManagementPorts</name>
    <message>
        <source>Port %1 is already in the list</source>
        <translation>Port %1 ist bereits in der Liste</translation>
    </message>
    <message>
        <source>Port %1 is already in the list as &quot;%2&quot;</source>
        <translation>Port %1 ist bereits als „%2“ in der Liste</translation>
    </message>
    <message>
        <source>Invalid User Input</source>
        <translation>Ungültige Eingabe</translation>
    </message>
    <message>
        <source>Enter a port number from 1 to 65535</source>
        <translation>Geben Sie eine Portnummer von 1 bis 65535 ein</translation>
    </message>
</context>
<context>
    <name>NeighbourTable</name>
    <message>
        <source>error code %1</source>
        <translation>Fehlercode %1</translation>
    </message>
    <message>
        <source>Truncated neighbour message at byte %1</source>
        <translation>Abgeschnittene Nachricht der Nachbartabelle bei Byte %1</translation>
    </message>
    <message>
        <source>Malformed neighbour attribute at byte %1</source>
        <translation>Fehlerhaftes Attribut der Nachbartabelle bei Byte %1</translation>
    </message>
    <message>
        <source>Cannot open a netlink socket: %1</source>
        <translation>Ein Netlink-Socket kann nicht geöffnet werden: %1</translation>
    </message>
    <message>
        <source>Cannot ask for the neighbour table: %1</source>
        <translation>Die Nachbartabelle kann nicht abgefragt werden: %1</translation>
    </message>
    <message>
        <source>The neighbour table did not arrive</source>
        <translation>Die Nachbartabelle ist nicht eingetroffen</translation>
    </message>
    <message>
        <source>Cannot read the neighbour table: %1</source>
        <translation>Die Nachbartabelle kann nicht gelesen werden: %1</translation>
    </message>
    <message>
        <source>A neighbour table message was too large</source>
        <translation>Eine Nachricht der Nachbartabelle war zu groß</translation>
    </message>
    <message>
        <source>The neighbour table did not end</source>
        <translation>Das Ende der Nachbartabelle ist nicht eingetroffen</translation>
    </message>
    <message>
        <source>Truncated netlink message at byte %1</source>
        <translation>Abgeschnittene Netlink-Nachricht bei Byte %1</translation>
    </message>
    <message>
        <source>Truncated netlink error at byte %1</source>
        <translation>Abgeschnittene Netlink-Fehlermeldung bei Byte %1</translation>
    </message>
    <message>
        <source>The kernel refused the neighbour table: %1</source>
        <translation>Der Kernel hat die Nachbartabelle verweigert: %1</translation>
    </message>
</context>
<context>
    <name>NetworkScan</name>
    <message>
        <source>This scan has no echo probe.</source>
        <translation>Dieser Scan hat keine Echo-Abfrage.</translation>
    </message>
    <message>
        <source>Invalid User Input</source>
        <translation>Ungültige Eingabe</translation>
    </message>
    <message>
        <source>Enter a network such as 192.168.1.0</source>
        <translation>Geben Sie ein Netzwerk wie 192.168.1.0 ein</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a valid IPv4 address</source>
        <translation>„%1“ ist keine gültige IPv4-Adresse</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a number from 0 to 255. </source>
        <translation>„%1“ ist keine Zahl von 0 bis 255. </translation>
    </message>
</context>
<context>
    <name>OuiDownloadController</name>
    <message>
        <source>The vendor list could not be downloaded from %1.</source>
        <translation>Die Herstellerliste konnte nicht von %1 heruntergeladen werden.</translation>
    </message>
    <message>
        <source>The program has no directory to keep the vendor list in.</source>
        <translation>Das Programm hat kein Verzeichnis, in dem es die Herstellerliste ablegen kann.</translation>
    </message>
    <message>
        <source>MAC OUI List Finished</source>
        <translation>MAC-OUI-Liste fertig</translation>
    </message>
    <message>
        <source>MAC OUI List Downloaded: %1</source>
        <translation>MAC-OUI-Liste heruntergeladen: %1</translation>
    </message>
    <message>
        <source>Error:%1=%2</source>
        <translation>Fehler:%1=%2</translation>
    </message>
</context>
<context>
    <name>PortScanController</name>
    <message>
        <source>This window was built without a port scanner.</source>
        <translation>Dieses Fenster wurde ohne Port-Scanner erstellt.</translation>
    </message>
    <message>
        <source>The port scan could not start.</source>
        <translation>Der Port-Scan konnte nicht gestartet werden.</translation>
    </message>
    <message>
        <source>Scanning IP: %1 Port: %2</source>
        <translation>Scanne IP: %1 Port: %2</translation>
    </message>
    <message>
        <source>Port Scanning Finished</source>
        <translation>Port-Scan beendet</translation>
    </message>
</context>
<context>
    <name>QGnomeTheme</name>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Abbrechen</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Schließen</translation>
    </message>
</context>
<context>
    <name>QPlatformTheme</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
</context>
<context>
    <name>QRVNFileUnit</name>
    <message>
        <source>Invalid User Input</source>
        <translation>Ungültige Eingabe</translation>
    </message>
    <message>
        <source>Please provide a valid filename</source>
        <translation>Bitte geben Sie einen gültigen Dateinamen ein</translation>
    </message>
</context>
<context>
    <name>QWidget</name>
    <message>
        <source>Press F1 for more help.</source>
        <translation>Drücken Sie F1 für weitere Hilfe.</translation>
    </message>
</context>
<context>
    <name>Quorvane</name>
    <message>
        <source>Devices</source>
        <translation>Geräte</translation>
    </message>
    <message>
        <source>Every device seen on this network, and since when</source>
        <translation>Alle Geräte, die in diesem Netzwerk gesehen wurden, und seit wann</translation>
    </message>
    <message>
        <source>Device History…</source>
        <translation>Geräteverlauf …</translation>
    </message>
    <message>
        <source>&amp;Network:</source>
        <translation>&amp;Netzwerk:</translation>
    </message>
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
        <source>Resolve Manufacturer&apos;s</source>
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
    <message>
        <source>not in the host list</source>
        <translation>nicht in der Host-Liste</translation>
    </message>
    <message>
        <source> (This PC)</source>
        <translation> (Dieser PC)</translation>
    </message>
    <message>
        <source> (Gateway)</source>
        <translation> (Gateway)</translation>
    </message>
    <message>
        <source>Name: %1</source>
        <translation>Name: %1</translation>
    </message>
    <message>
        <source>MAC: %1</source>
        <translation>MAC: %1</translation>
    </message>
    <message>
        <source>Vendor: %1</source>
        <translation>Hersteller: %1</translation>
    </message>
    <message>
        <source>An unexpected error occurred.</source>
        <translation>Ein unerwarteter Fehler ist aufgetreten.</translation>
    </message>
    <message>
        <source>(unknown)</source>
        <translation>(unbekannt)</translation>
    </message>
    <message>
        <source>Host list</source>
        <translation>Host-Liste</translation>
    </message>
    <message>
        <source>Would you like to update the entry?</source>
        <translation>Möchten Sie den Eintrag aktualisieren?</translation>
    </message>
    <message>
        <source>You can update the MAC Association or discard the change by selecting cancel.</source>
        <translation>Sie können die MAC-Zuordnung aktualisieren oder die Änderung mit „Abbrechen“ verwerfen.</translation>
    </message>
    <message>
        <source>MAC Association finished</source>
        <translation>MAC-Zuordnung abgeschlossen</translation>
    </message>
    <message>
        <source>MAC Association Updated</source>
        <translation>MAC-Zuordnung aktualisiert</translation>
    </message>
    <message>
        <source>MAC Association unchanged</source>
        <translation>MAC-Zuordnung unverändert</translation>
    </message>
    <message>
        <source>This window was built without MAC lookups.</source>
        <translation>Dieses Fenster wurde ohne MAC-Abfragen erstellt.</translation>
    </message>
    <message>
        <source>The host list is empty: scan a network first, then retrieve the MAC addresses.</source>
        <translation>Die Host-Liste ist leer: Scannen Sie zuerst ein Netzwerk und ermitteln Sie dann die MAC-Adressen.</translation>
    </message>
    <message>
        <source>The MAC retrieval could not start.</source>
        <translation>Die MAC-Ermittlung konnte nicht gestartet werden.</translation>
    </message>
    <message>
        <source>Port %1 is already in the list</source>
        <translation>Port %1 ist bereits in der Liste</translation>
    </message>
    <message>
        <source>Port %1 is already in the list as &quot;%2&quot;</source>
        <translation>Port %1 ist bereits als „%2“ in der Liste</translation>
    </message>
    <message>
        <source>This scan has no echo probe.</source>
        <translation>Dieser Scan hat keine Echo-Abfrage.</translation>
    </message>
    <message>
        <source>The vendor list could not be downloaded from %1.</source>
        <translation>Die Herstellerliste konnte nicht von %1 heruntergeladen werden.</translation>
    </message>
    <message>
        <source>The program has no directory to keep the vendor list in.</source>
        <translation>Das Programm hat kein Verzeichnis, in dem es die Herstellerliste ablegen kann.</translation>
    </message>
    <message>
        <source>MAC OUI List Finished</source>
        <translation>MAC-OUI-Liste fertig</translation>
    </message>
    <message>
        <source>This window was built without a port scanner.</source>
        <translation>Dieses Fenster wurde ohne Port-Scanner erstellt.</translation>
    </message>
    <message>
        <source>The port scan could not start.</source>
        <translation>Der Port-Scan konnte nicht gestartet werden.</translation>
    </message>
    <message>
        <source>Scanning IP: %1 Port: %2</source>
        <translation>Scanne IP: %1 Port: %2</translation>
    </message>
    <message>
        <source>Port Scanning Finished</source>
        <translation>Port-Scan beendet</translation>
    </message>
    <message>
        <source>Invalid User Input</source>
        <translation>Ungültige Eingabe</translation>
    </message>
    <message>
        <source>Please provide a valid filename</source>
        <translation>Bitte geben Sie einen gültigen Dateinamen ein</translation>
    </message>
    <message>
        <source>Press F1 for more help.</source>
        <translation>Drücken Sie F1 für weitere Hilfe.</translation>
    </message>
    <message>
        <source>its name does not end in &quot;.qrvn&quot;</source>
        <translation>ihr Name endet nicht auf „.qrvn“</translation>
    </message>
    <message>
        <source>it is not a file</source>
        <translation>sie ist keine Datei</translation>
    </message>
    <message>
        <source>it does not exist (any more)</source>
        <translation>sie existiert nicht (mehr)</translation>
    </message>
    <message>
        <source>it is larger than any report</source>
        <translation>sie ist größer als jeder Bericht</translation>
    </message>
    <message>
        <source>it cannot be read: %1</source>
        <translation>sie kann nicht gelesen werden: %1</translation>
    </message>
    <message>
        <source>it is not laid out as a report (version, title and dates, column captions, notes)</source>
        <translation>sie ist nicht wie ein Bericht aufgebaut (Version, Titel und Datumsangaben, Spaltenüberschriften, Notizen)</translation>
    </message>
    <message>
        <source>its first line is not that of a report this program reads</source>
        <translation>ihre erste Zeile ist nicht die eines Berichts, den dieses Programm liest</translation>
    </message>
    <message>
        <source>it would not be stored as a report</source>
        <translation>sie würde nicht als Bericht gespeichert</translation>
    </message>
    <message>
        <source>the report storage holds something else under that name</source>
        <translation>im Berichtsspeicher liegt unter diesem Namen etwas anderes</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>Not a Report</source>
        <translation>Kein Bericht</translation>
    </message>
    <message>
        <source>Not Copied</source>
        <translation>Nicht kopiert</translation>
    </message>
    <message>
        <source>Network: %1</source>
        <translation>Netzwerk: %1</translation>
    </message>
    <message>
        <source>Hosts: %1</source>
        <translation>Hosts: %1</translation>
    </message>
    <message>
        <source>Scan Time: %1</source>
        <translation>Scan-Zeit: %1</translation>
    </message>
    <message>
        <source>no scan of this list</source>
        <translation>kein Scan dieser Liste</translation>
    </message>
    <message>
        <source>Report Saved</source>
        <translation>Bericht gespeichert</translation>
    </message>
    <message>
        <source>Report Saved as CSV</source>
        <translation>Bericht als CSV gespeichert</translation>
    </message>
    <message>
        <source>Report Saved as JSON</source>
        <translation>Bericht als JSON gespeichert</translation>
    </message>
    <message>
        <source>Report Loaded</source>
        <translation>Bericht geladen</translation>
    </message>
    <message>
        <source>Not taken:</source>
        <translation>Nicht übernommen:</translation>
    </message>
    <message>
        <source>Select what you would like to do</source>
        <translation>Wählen Sie, was Sie tun möchten</translation>
    </message>
    <message>
        <source>A Report with the same file name already exists.</source>
        <translation>Ein Bericht mit demselben Dateinamen existiert bereits.</translation>
    </message>
    <message>
        <source>You can copy it to the predefined storage or just view it.</source>
        <translation>Sie können ihn in den vorgesehenen Speicher kopieren oder nur ansehen.</translation>
    </message>
    <message>
        <source>Report Title</source>
        <translation>Berichtstitel</translation>
    </message>
    <message>
        <source>Type the title of this report</source>
        <translation>Geben Sie den Titel dieses Berichts ein</translation>
    </message>
    <message>
        <source>This window was built without a scan engine.</source>
        <translation>Dieses Fenster wurde ohne Scan-Modul erstellt.</translation>
    </message>
    <message>
        <source>The scan could not start.</source>
        <translation>Der Scan konnte nicht gestartet werden.</translation>
    </message>
    <message>
        <source>Scanning...</source>
        <translation>Scanne...</translation>
    </message>
    <message>
        <source>The version check is running: wait until it has finished</source>
        <translation>Die Versionsprüfung läuft: Warten Sie, bis sie beendet ist</translation>
    </message>
    <message>
        <source>(empty)</source>
        <translation>(leer)</translation>
    </message>
    <message>
        <source>Device type and vendor chart</source>
        <translation>Diagramm nach Gerätetyp und Hersteller</translation>
    </message>
    <message>
        <source>none</source>
        <translation>keine</translation>
    </message>
    <message>
        <source>No statistics yet.</source>
        <translation>Noch keine Statistik.</translation>
    </message>
    <message>
        <source>In the host list</source>
        <translation>In der Host-Liste</translation>
    </message>
    <message>
        <source>This PC</source>
        <translation>Dieser PC</translation>
    </message>
    <message>
        <source>Gateway</source>
        <translation>Gateway</translation>
    </message>
    <message>
        <source>Not in the list</source>
        <translation>Nicht in der Liste</translation>
    </message>
    <message>
        <source>Legend</source>
        <translation>Legende</translation>
    </message>
    <message>
        <source>in the host list</source>
        <translation>in der Host-Liste</translation>
    </message>
    <message>
        <source>No address of the network is in the host list.</source>
        <translation>Keine Adresse des Netzwerks ist in der Host-Liste.</translation>
    </message>
    <message>
        <source>Quorvane is built with Qt, libcurl and libcap.
Its icons are drawn for Quorvane.</source>
        <translation>Quorvane ist mit Qt, libcurl und libcap erstellt.
Seine Symbole sind für Quorvane gezeichnet.</translation>
    </message>
    <message>
        <source>Open Report...</source>
        <translation>Bericht öffnen...</translation>
    </message>
    <message>
        <source>Ports</source>
        <translation>Ports</translation>
    </message>
    <message>
        <source>What changed...</source>
        <translation>Was hat sich geändert...</translation>
    </message>
    <message>
        <source>Since the last scan started</source>
        <translation>Seit dem Start des letzten Scans</translation>
    </message>
    <message>
        <source>Open Report</source>
        <translation>Bericht öffnen</translation>
    </message>
    <message>
        <source>Reports (*.qrvn)</source>
        <translation>Berichte (*.qrvn)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Columns</source>
        <translation>Spalten</translation>
    </message>
    <message>
        <source>Fit columns to contents</source>
        <translation>Spaltenbreite an Inhalt anpassen</translation>
    </message>
    <message>
        <source>%1 kept the defaults of %2</source>
        <translation>%1 hat die Standardwerte für %2 beibehalten</translation>
    </message>
    <message>
        <source>Remove the selected ports from the list</source>
        <translation>Die ausgewählten Ports aus der Liste entfernen</translation>
    </message>
    <message>
        <source>Remove Port</source>
        <translation>Port entfernen</translation>
    </message>
    <message>
        <source>Remove the selected ports from the list (Del)</source>
        <translation>Die ausgewählten Ports aus der Liste entfernen (Entf)</translation>
    </message>
    <message>
        <source>Cannot load the translation %1</source>
        <translation>Die Übersetzung %1 kann nicht geladen werden</translation>
    </message>
    <message>
        <source>Group</source>
        <translation>Gruppe</translation>
    </message>
    <message>
        <source>Bring to Front</source>
        <translation>In den Vordergrund</translation>
    </message>
    <message>
        <source>Brings this window to the front</source>
        <translation>Holt dieses Fenster in den Vordergrund</translation>
    </message>
    <message>
        <source>Online Version Check</source>
        <translation>Online-Versionsprüfung</translation>
    </message>
    <message>
        <source>Validate Signature Online</source>
        <translation>Signatur online prüfen</translation>
    </message>
    <message>
        <source>Show SHA1 Signature</source>
        <translation>SHA1-Signatur anzeigen</translation>
    </message>
    <message>
        <source>Self Signature</source>
        <translation>Eigene Signatur</translation>
    </message>
    <message>
        <source>Found: v</source>
        <translation>Gefunden: v</translation>
    </message>
    <message>
        <source>Current Version: </source>
        <translation>Aktuelle Version: </translation>
    </message>
    <message>
        <source>Send this IP List by email</source>
        <translation>Diese IP-Liste per E-Mail senden</translation>
    </message>
    <message>
        <source>Type the eMail to send the report</source>
        <translation>Geben Sie die E-Mail-Adresse ein, an die der Bericht gesendet wird</translation>
    </message>
    <message>
        <source>The report will appear in the email body</source>
        <translation>Der Bericht erscheint im Text der E-Mail</translation>
    </message>
    <message>
        <source>The previous eMail is still being sent</source>
        <translation>Die vorige E-Mail wird noch gesendet</translation>
    </message>
    <message>
        <source>Please provide a valid eMail</source>
        <translation>Bitte geben Sie eine gültige E-Mail-Adresse ein</translation>
    </message>
    <message>
        <source>Scroll Right</source>
        <translation>Nach rechts blättern</translation>
    </message>
    <message>
        <source>Scroll Left</source>
        <translation>Nach links blättern</translation>
    </message>
    <message>
        <source>Item</source>
        <translation>Eintrag</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Wert</translation>
    </message>
    <message>
        <source>Percent</source>
        <translation>Prozent</translation>
    </message>
    <message>
        <source>Management Ports</source>
        <translation>Verwaltungsports</translation>
    </message>
    <message>
        <source>What would you like to do with this report?</source>
        <translation>Was möchten Sie mit diesem Bericht tun?</translation>
    </message>
    <message>
        <source>Compare with…</source>
        <translation>Vergleichen mit…</translation>
    </message>
    <message>
        <source>Reports:</source>
        <translation>Berichte:</translation>
    </message>
    <message>
        <source>List hosts that ignore ping</source>
        <translation>Hosts auflisten, die nicht auf Ping antworten</translation>
    </message>
    <message>
        <source>After a scan, also list the hosts of this network that answered ARP but not ping; their Time reads &quot;ARP only&quot;.</source>
        <translation>Nach einem Scan auch die Hosts dieses Netzwerks auflisten, die auf ARP, aber nicht auf Ping geantwortet haben; in ihrer Spalte Time steht &quot;ARP only&quot;.</translation>
    </message>
    <message>
        <source>Confirm suggested type</source>
        <translation>Vorgeschlagenen Typ bestätigen</translation>
    </message>
    <message>
        <source>Ask devices for their names</source>
        <translation>Geräte nach ihren Namen fragen</translation>
    </message>
    <message>
        <source>After a scan, ask the hosts for the names they give themselves (mDNS, NetBIOS, UPnP) and suggest their device types.</source>
        <translation>Nach einem Scan die Hosts nach den Namen fragen, die sie sich selbst geben (mDNS, NetBIOS, UPnP), und ihre Gerätetypen vorschlagen.</translation>
    </message>
    <message>
        <source>Copy to Storage</source>
        <translation>In den Speicher kopieren</translation>
    </message>
    <message>
        <source>Host</source>
        <translation>Host</translation>
    </message>
    <message>
        <source>Copy to Clipboard</source>
        <translation>In die Zwischenablage kopieren</translation>
    </message>
    <message>
        <source>Remove IP</source>
        <translation>IP entfernen</translation>
    </message>
    <message>
        <source>Use Workgroup/Domain name</source>
        <translation>Arbeitsgruppen-/Domänennamen verwenden</translation>
    </message>
    <message>
        <source>Report Error</source>
        <translation>Berichtsfehler</translation>
    </message>
    <message>
        <source>Quorvane, does a fast ping scan of the network and shows all the equipment that responds.
Supports Windows 2000, XP, VISTA and Windows 7(RC1)</source>
        <translation>Quorvane führt einen schnellen Ping-Scan des Netzwerks durch und zeigt alle Geräte, die antworten.
Unterstützt Windows 2000, XP, VISTA und Windows 7(RC1)</translation>
    </message>
    <message>
        <source>View</source>
        <translation>Ansehen</translation>
    </message>
    <message>
        <source>Library</source>
        <translation>Bibliothek</translation>
    </message>
    <message>
        <source>Error in loading the report.</source>
        <translation>Fehler beim Laden des Berichts.</translation>
    </message>
    <message>
        <source>What changed</source>
        <translation>Was hat sich geändert</translation>
    </message>
    <message>
        <source>File already exists</source>
        <translation>Datei existiert bereits</translation>
    </message>
    <message>
        <source>Clean Type</source>
        <translation>Typ entfernen</translation>
    </message>
    <message>
        <source>Add to MAC Library</source>
        <translation>Zur MAC-Bibliothek hinzufügen</translation>
    </message>
    <message>
        <source>Address Space</source>
        <translation>Adressraum</translation>
    </message>
    <message>
        <source>Network Statistics</source>
        <translation>Netzwerkstatistik</translation>
    </message>
    <message>
        <source>File Save As</source>
        <translation>Datei speichern unter</translation>
    </message>
    <message>
        <source>File name &amp;&amp; Position</source>
        <translation>Dateiname &amp;&amp; Speicherort</translation>
    </message>
    <message>
        <source>Folders</source>
        <translation>Ordner</translation>
    </message>
    <message>
        <source>F&amp;olders</source>
        <translation>&amp;Ordner</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>Dateien</translation>
    </message>
    <message>
        <source>F&amp;iles</source>
        <translation>Da&amp;teien</translation>
    </message>
    <message>
        <source>Filename</source>
        <translation>Dateiname</translation>
    </message>
    <message>
        <source>&amp;Filename</source>
        <translation>&amp;Dateiname</translation>
    </message>
    <message>
        <source>File Format</source>
        <translation>Dateiformat</translation>
    </message>
    <message>
        <source>QRVN Format</source>
        <translation>QRVN-Format</translation>
    </message>
    <message>
        <source>Change</source>
        <translation>Änderung</translation>
    </message>
    <message>
        <source>Details</source>
        <translation>Details</translation>
    </message>
    <message>
        <source>&amp;Copy to Clipboard</source>
        <translation>In die Zwischenablage &amp;kopieren</translation>
    </message>
    <message>
        <source>Record every scan</source>
        <translation>Jeden Scan aufzeichnen</translation>
    </message>
    <message>
        <source>Keep every finished scan in the history database: when each device was first and last seen, its addresses and names.</source>
        <translation>Jeden abgeschlossenen Scan in der Verlaufsdatenbank aufbewahren: wann jedes Gerät zuerst und zuletzt gesehen wurde, seine Adressen und Namen.</translation>
    </message>
    <message>
        <source>&amp;Database</source>
        <translation>&amp;Datenbank</translation>
    </message>
    <message>
        <source>Database</source>
        <translation>Datenbank</translation>
    </message>
    <message>
        <source>QRVNHistory.sqlite in the program folder</source>
        <translation>QRVNHistory.sqlite im Programmordner</translation>
    </message>
    <message>
        <source>A file, or postgresql://user@host/database to share one inventory between sites; empty: the file shown.</source>
        <translation>Eine Datei oder postgresql://benutzer@host/datenbank, um einen Bestand zwischen Standorten zu teilen; leer: die angezeigte Datei.</translation>
    </message>
    <message>
        <source>&amp;Password</source>
        <translation>&amp;Passwort</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Passwort</translation>
    </message>
    <message>
        <source>unchanged</source>
        <translation>unverändert</translation>
    </message>
    <message>
        <source>The PostgreSQL database&apos;s password. It is kept in PostgreSQL&apos;s password file (PGPASSFILE or ~/.pgpass), never in the settings.</source>
        <translation>Das Passwort der PostgreSQL-Datenbank. Es wird in der Passwortdatei von PostgreSQL (PGPASSFILE oder ~/.pgpass) aufbewahrt, nie in den Einstellungen.</translation>
    </message>
    <message>
        <source>&amp;Site name</source>
        <translation>&amp;Standortname</translation>
    </message>
    <message>
        <source>Site name</source>
        <translation>Standortname</translation>
    </message>
    <message>
        <source>forever</source>
        <translation>für immer</translation>
    </message>
    <message>
        <source>Keep scans for (days)</source>
        <translation>Scans aufbewahren (Tage)</translation>
    </message>
    <message>
        <source>&amp;Keep scans for (days)</source>
        <translation>Scans &amp;aufbewahren (Tage)</translation>
    </message>
    <message>
        <source>Tell me about new devices</source>
        <translation>Über neue Geräte benachrichtigen</translation>
    </message>
    <message>
        <source>A desktop notification when a scan finds a device never seen on that network before.</source>
        <translation>Eine Desktop-Benachrichtigung, wenn ein Scan ein Gerät findet, das in diesem Netzwerk noch nie gesehen wurde.</translation>
    </message>
    <message>
        <source>Send an e-mail about new devices</source>
        <translation>Eine E-Mail über neue Geräte senden</translation>
    </message>
    <message>
        <source>&amp;E-mail address</source>
        <translation>&amp;E-Mail-Adresse</translation>
    </message>
    <message>
        <source>E-mail address for alerts</source>
        <translation>E-Mail-Adresse für Benachrichtigungen</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stopp</translation>
    </message>
    <message>
        <source>Stop the running scan and keep the hosts found</source>
        <translation>Den laufenden Scan beenden und die gefundenen Hosts behalten</translation>
    </message>
    <message>
        <source>Sweep</source>
        <translation>Durchlauf</translation>
    </message>
    <message>
        <source>Adaptive wait</source>
        <translation>Anpassende Wartezeit</translation>
    </message>
    <message>
        <source>Wait for the remaining addresses only a multiple of the slowest answer seen, rather than the full time-out.</source>
        <translation>Auf die übrigen Adressen nur ein Vielfaches der langsamsten bisherigen Antwort warten statt der vollen Zeitüberschreitung.</translation>
    </message>
    <message>
        <source>Echo requests per second</source>
        <translation>Echo-Anfragen pro Sekunde</translation>
    </message>
    <message>
        <source>Echo &amp;requests per second</source>
        <translation>Echo-&amp;Anfragen pro Sekunde</translation>
    </message>
    <message>
        <source>Wait at least (ms)</source>
        <translation>Mindestens warten (ms)</translation>
    </message>
    <message>
        <source>Wait at &amp;least (ms)</source>
        <translation>&amp;Mindestens warten (ms)</translation>
    </message>
    <message>
        <source>Times the slowest answer</source>
        <translation>Mal die langsamste Antwort</translation>
    </message>
    <message>
        <source>&amp;Times the slowest answer</source>
        <translation>Mal die langsamste Ant&amp;wort</translation>
    </message>
</context>
<context>
    <name>ReportCompare</name>
    <message>
        <source>created on %1</source>
        <translation>erstellt am %1</translation>
    </message>
    <message>
        <source>last updated %1</source>
        <translation>zuletzt aktualisiert %1</translation>
    </message>
    <message>
        <source>Cannot compare %1: %2</source>
        <translation>%1 kann nicht verglichen werden: %2</translation>
    </message>
    <message>
        <source>the list on show</source>
        <translation>die angezeigte Liste</translation>
    </message>
    <message>
        <source>: only reports of one network can be compared</source>
        <translation>: Nur Berichte eines Netzwerks können verglichen werden</translation>
    </message>
    <message>
        <source>%1 is of the network %2 and %3 of %4</source>
        <translation>%1 gehört zum Netzwerk %2 und %3 zu %4</translation>
    </message>
    <message>
        <source>%1 and %2 were saved behind other gateways (%3 and %4)</source>
        <translation>%1 und %2 wurden hinter verschiedenen Gateways gespeichert (%3 und %4)</translation>
    </message>
    <message>
        <source>Network %1</source>
        <translation>Netzwerk %1</translation>
    </message>
    <message>
        <source>Earlier: %1</source>
        <translation>Vorher: %1</translation>
    </message>
    <message>
        <source>Later: %1</source>
        <translation>Nachher: %1</translation>
    </message>
    <message>
        <source>The list on show</source>
        <translation>Die angezeigte Liste</translation>
    </message>
    <message>
        <source>%1 (cannot be read)</source>
        <translation>%1 (nicht lesbar)</translation>
    </message>
    <message>
        <source>No stored report was chosen to compare</source>
        <translation>Es wurde kein gespeicherter Bericht zum Vergleich gewählt</translation>
    </message>
    <message>
        <source>The earlier side must be a stored report</source>
        <translation>Die frühere Seite muss ein gespeicherter Bericht sein</translation>
    </message>
</context>
<context>
    <name>ReportController</name>
    <message>
        <source>its name does not end in &quot;.qrvn&quot;</source>
        <translation>ihr Name endet nicht auf „.qrvn“</translation>
    </message>
    <message>
        <source>it is not a file</source>
        <translation>sie ist keine Datei</translation>
    </message>
    <message>
        <source>it does not exist (any more)</source>
        <translation>sie existiert nicht (mehr)</translation>
    </message>
    <message>
        <source>it is larger than any report</source>
        <translation>sie ist größer als jeder Bericht</translation>
    </message>
    <message>
        <source>it cannot be read: %1</source>
        <translation>sie kann nicht gelesen werden: %1</translation>
    </message>
    <message>
        <source>it is not laid out as a report (version, title and dates, column captions, notes)</source>
        <translation>sie ist nicht wie ein Bericht aufgebaut (Version, Titel und Datumsangaben, Spaltenüberschriften, Notizen)</translation>
    </message>
    <message>
        <source>its first line is not that of a report this program reads</source>
        <translation>ihre erste Zeile ist nicht die eines Berichts, den dieses Programm liest</translation>
    </message>
    <message>
        <source>it would not be stored as a report</source>
        <translation>sie würde nicht als Bericht gespeichert</translation>
    </message>
    <message>
        <source>the report storage holds something else under that name</source>
        <translation>im Berichtsspeicher liegt unter diesem Namen etwas anderes</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>Not a Report</source>
        <translation>Kein Bericht</translation>
    </message>
    <message>
        <source>Not Copied</source>
        <translation>Nicht kopiert</translation>
    </message>
    <message>
        <source>Network: %1</source>
        <translation>Netzwerk: %1</translation>
    </message>
    <message>
        <source>Hosts: %1</source>
        <translation>Hosts: %1</translation>
    </message>
    <message>
        <source>Scan Time: %1</source>
        <translation>Scan-Zeit: %1</translation>
    </message>
    <message>
        <source>no scan of this list</source>
        <translation>kein Scan dieser Liste</translation>
    </message>
    <message>
        <source>Report Saved</source>
        <translation>Bericht gespeichert</translation>
    </message>
    <message>
        <source>Report Saved as CSV</source>
        <translation>Bericht als CSV gespeichert</translation>
    </message>
    <message>
        <source>Report Saved as JSON</source>
        <translation>Bericht als JSON gespeichert</translation>
    </message>
    <message>
        <source>Report Loaded</source>
        <translation>Bericht geladen</translation>
    </message>
    <message>
        <source>The network box holds no network to name the report after</source>
        <translation>Das Netzwerkfeld enthält kein Netzwerk, nach dem der Bericht benannt werden kann</translation>
    </message>
    <message>
        <source>Invalid User Input</source>
        <translation>Ungültige Eingabe</translation>
    </message>
    <message>
        <source>Error in title name</source>
        <translation>Fehler im Titel</translation>
    </message>
    <message>
        <source>Already in Storage</source>
        <translation>Bereits im Speicher</translation>
    </message>
    <message>
        <source>Kept as it is in the report storage: </source>
        <translation>Unverändert im Berichtsspeicher belassen: </translation>
    </message>
    <message>
        <source>Cannot read %1: %2</source>
        <translation>%1 kann nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>Copy to Storage</source>
        <translation>In den Speicher kopieren</translation>
    </message>
    <message>
        <source>Copy All</source>
        <translation>Alle kopieren</translation>
    </message>
    <message>
        <source>View</source>
        <translation>Ansehen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Report Title: %1</source>
        <translation>Berichtstitel: %1</translation>
    </message>
    <message>
        <source>Created on: %1</source>
        <translation>Erstellt am: %1</translation>
    </message>
    <message>
        <source>Last Updated: %1</source>
        <translation>Zuletzt aktualisiert: %1</translation>
    </message>
    <message>
        <source>Report Header Version: %1</source>
        <translation>Version des Berichtskopfs: %1</translation>
    </message>
    <message>
        <source>Report Version: %1</source>
        <translation>Berichtsversion: %1</translation>
    </message>
    <message>
        <source>SHA1 Signature: %1</source>
        <translation>SHA1-Signatur: %1</translation>
    </message>
</context>
<context>
    <name>ReportDialogs</name>
    <message>
        <source>Not taken:</source>
        <translation>Nicht übernommen:</translation>
    </message>
    <message>
        <source>Select what you would like to do</source>
        <translation>Wählen Sie, was Sie tun möchten</translation>
    </message>
    <message>
        <source>A Report with the same file name already exists.</source>
        <translation>Ein Bericht mit demselben Dateinamen existiert bereits.</translation>
    </message>
    <message>
        <source>You can copy it to the predefined storage or just view it.</source>
        <translation>Sie können ihn in den vorgesehenen Speicher kopieren oder nur ansehen.</translation>
    </message>
    <message>
        <source>Report Title</source>
        <translation>Berichtstitel</translation>
    </message>
    <message>
        <source>Type the title of this report</source>
        <translation>Geben Sie den Titel dieses Berichts ein</translation>
    </message>
</context>
<context>
    <name>ReportFile</name>
    <message>
        <source>The selected report isnt compatible with this version of QRVN, please check that you have the latest version.</source>
        <translation>Der ausgewählte Bericht ist mit dieser Version von QRVN nicht kompatibel. Bitte prüfen Sie, ob Sie die neueste Version haben.</translation>
    </message>
    <message>
        <source>Invalid report file.</source>
        <translation>Ungültige Berichtsdatei.</translation>
    </message>
    <message>
        <source>Cannot load %1: a report has at least four lines (version, title and dates, columns, notes); this file has %2</source>
        <translation>%1 kann nicht geladen werden: Ein Bericht hat mindestens vier Zeilen (Version, Titel und Daten, Spalten, Notizen); diese Datei hat %2</translation>
    </message>
    <message>
        <source>Cannot load %1: its second line must hold the title, the created-on date and the last-updated date, each followed by &quot;;&quot;</source>
        <translation>%1 kann nicht geladen werden: Die zweite Zeile muss den Titel, das Erstellungsdatum und das Datum der letzten Aktualisierung enthalten, jeweils gefolgt von „;“</translation>
    </message>
</context>
<context>
    <name>ReportStorage</name>
    <message>
        <source>Cannot read %1: %2</source>
        <translation>%1 kann nicht gelesen werden: %2</translation>
    </message>
</context>
<context>
    <name>Ribbon</name>
    <message>
        <source>Ribbon</source>
        <translation>Menüband</translation>
    </message>
    <message>
        <source>Ribbon pages</source>
        <translation>Menüband-Seiten</translation>
    </message>
</context>
<context>
    <name>RibbonSwitch</name>
    <message>
        <source>On</source>
        <translation>Ein</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Aus</translation>
    </message>
</context>
<context>
    <name>RibbonTitleBar</name>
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
</context>
<context>
    <name>ScanController</name>
    <message>
        <source>This window was built without a scan engine.</source>
        <translation>Dieses Fenster wurde ohne Scan-Modul erstellt.</translation>
    </message>
    <message>
        <source>The scan could not start.</source>
        <translation>Der Scan konnte nicht gestartet werden.</translation>
    </message>
    <message numerus="yes">
        <source>Scan Finished - %1 Devices Found, checking %n more by ARP...</source>
        <translation>
            <numerusform>Scan beendet – %1 Geräte gefunden, %n weiteres wird per ARP geprüft...</numerusform>
            <numerusform>Scan beendet – %1 Geräte gefunden, %n weitere werden per ARP geprüft...</numerusform>
        </translation>
    </message>
    <message>
        <source>Scanning...</source>
        <translation>Scanne...</translation>
    </message>
    <message>
        <source>Scan Finished - %1 Devices Found</source>
        <translation>Scan beendet – %1 Geräte gefunden</translation>
    </message>
    <message>
        <source>, %1 more by ARP only</source>
        <translation>, %1 weitere nur per ARP</translation>
    </message>
    <message>
        <source>Scan Stopped - %1 Devices Found</source>
        <translation>Scan angehalten – %1 Geräte gefunden</translation>
    </message>
</context>
<context>
    <name>SharingController</name>
    <message>
        <source>The version check is running: wait until it has finished</source>
        <translation>Die Versionsprüfung läuft: Warten Sie, bis sie beendet ist</translation>
    </message>
</context>
<context>
    <name>SmtpSender</name>
    <message>
        <source>Cannot send the eMail: &quot;%1&quot; is not a valid mail server name</source>
        <translation>Die E-Mail kann nicht gesendet werden: „%1“ ist kein gültiger Mailservername</translation>
    </message>
    <message>
        <source>Cannot send the eMail: &quot;%1&quot; is not a valid host name to greet the mail server with</source>
        <translation>Die E-Mail kann nicht gesendet werden: „%1“ ist kein gültiger Hostname, mit dem der Mailserver begrüßt werden kann</translation>
    </message>
    <message>
        <source>Cannot send the eMail: the sender address is empty or holds a control character</source>
        <translation>Die E-Mail kann nicht gesendet werden: Die Absenderadresse ist leer oder enthält ein Steuerzeichen</translation>
    </message>
    <message>
        <source>Cannot send the eMail: the recipient address is empty or holds a control character</source>
        <translation>Die E-Mail kann nicht gesendet werden: Die Empfängeradresse ist leer oder enthält ein Steuerzeichen</translation>
    </message>
    <message>
        <source>Cannot send the eMail: the mail client could not be started</source>
        <translation>Die E-Mail kann nicht gesendet werden: Der Mail-Client konnte nicht gestartet werden</translation>
    </message>
    <message>
        <source>Cannot send the eMail through %1: the mail server offered an encrypted connection (STARTTLS), but it could not be set up (%2). The report was not sent unencrypted instead.</source>
        <translation>Die E-Mail kann nicht über %1 gesendet werden: Der Mailserver hat eine verschlüsselte Verbindung (STARTTLS) angeboten, sie konnte aber nicht aufgebaut werden (%2). Der Bericht wurde nicht ersatzweise unverschlüsselt gesendet.</translation>
    </message>
    <message>
        <source>Cannot send the eMail through %1: %2</source>
        <translation>Die E-Mail kann nicht über %1 gesendet werden: %2</translation>
    </message>
    <message>
        <source>
The mail server said: %1</source>
        <translation>
Der Mailserver antwortete: %1</translation>
    </message>
</context>
<context>
    <name>Statistics</name>
    <message>
        <source>Undefined</source>
        <translation>Nicht definiert</translation>
    </message>
    <message>
        <source>Number of IP&apos;s Found</source>
        <translation>Anzahl gefundener IPs</translation>
    </message>
    <message>
        <source>Statistics</source>
        <translation>Statistik</translation>
    </message>
</context>
<context>
    <name>StatisticsChart</name>
    <message>
        <source>(empty)</source>
        <translation>(leer)</translation>
    </message>
    <message>
        <source>Device type and vendor chart</source>
        <translation>Diagramm nach Gerätetyp und Hersteller</translation>
    </message>
    <message>
        <source>none</source>
        <translation>keine</translation>
    </message>
    <message>
        <source>No statistics yet.</source>
        <translation>Noch keine Statistik.</translation>
    </message>
    <message numerus="yes">
        <source>and %n more in the list</source>
        <translation>
            <numerusform>und %n weiterer in der Liste</numerusform>
            <numerusform>und %n weitere in der Liste</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TAddressSpaceForm</name>
    <message>
        <source>&amp;Network:</source>
        <translation>&amp;Netzwerk:</translation>
    </message>
    <message>
        <source>Network</source>
        <translation>Netzwerk</translation>
    </message>
    <message>
        <source>The /24 network the map shows</source>
        <translation>Das /24-Netzwerk, das die Karte zeigt</translation>
    </message>
    <message>
        <source>%1/24 — 1 host</source>
        <translation>%1/24 — 1 Host</translation>
    </message>
    <message>
        <source>%1/24 — %2 hosts</source>
        <translation>%1/24 — %2 Hosts</translation>
    </message>
    <message>
        <source>In the host list</source>
        <translation>In der Host-Liste</translation>
    </message>
    <message>
        <source>This PC</source>
        <translation>Dieser PC</translation>
    </message>
    <message>
        <source>Gateway</source>
        <translation>Gateway</translation>
    </message>
    <message>
        <source>Not in the list</source>
        <translation>Nicht in der Liste</translation>
    </message>
    <message>
        <source>Legend</source>
        <translation>Legende</translation>
    </message>
    <message>
        <source>not in the host list</source>
        <translation>nicht in der Host-Liste</translation>
    </message>
    <message>
        <source>in the host list</source>
        <translation>in der Host-Liste</translation>
    </message>
    <message>
        <source>No address of the network is in the host list.</source>
        <translation>Keine Adresse des Netzwerks ist in der Host-Liste.</translation>
    </message>
    <message numerus="yes">
        <source>%n address(es) in the host list: %1</source>
        <translation>
            <numerusform>%n Adresse in der Host-Liste: %1</numerusform>
            <numerusform>%n Adressen in der Host-Liste: %1</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TNetworkScannerForm</name>
    <message>
        <source>Quorvane is built with Qt, libcurl and libcap.
Its icons are drawn for Quorvane.</source>
        <translation>Quorvane ist mit Qt, libcurl und libcap erstellt.
Seine Symbole sind für Quorvane gezeichnet.</translation>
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
        <source>Open Report...</source>
        <translation>Bericht öffnen...</translation>
    </message>
    <message>
        <source>Network</source>
        <translation>Netzwerk</translation>
    </message>
    <message>
        <source>Ports</source>
        <translation>Ports</translation>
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
        <source>Check Version</source>
        <translation>Version prüfen</translation>
    </message>
    <message>
        <source>Will open in the default browser</source>
        <translation>Wird im Standardbrowser geöffnet</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>Scan</source>
        <translation>Scannen</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>Senden</translation>
    </message>
    <message>
        <source>Web Links</source>
        <translation>Weblinks</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Application Menu</source>
        <translation>Anwendungsmenü</translation>
    </message>
    <message>
        <source>What changed...</source>
        <translation>Was hat sich geändert...</translation>
    </message>
    <message>
        <source>&amp;Network</source>
        <translation>&amp;Netzwerk</translation>
    </message>
    <message>
        <source>Host list</source>
        <translation>Host-Liste</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>Fortschritt</translation>
    </message>
    <message>
        <source>Since the last scan started</source>
        <translation>Seit dem Start des letzten Scans</translation>
    </message>
    <message>
        <source>Open Report</source>
        <translation>Bericht öffnen</translation>
    </message>
    <message>
        <source>Reports (*.qrvn)</source>
        <translation>Berichte (*.qrvn)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Columns</source>
        <translation>Spalten</translation>
    </message>
    <message>
        <source>Fit columns to contents</source>
        <translation>Spaltenbreite an Inhalt anpassen</translation>
    </message>
    <message>
        <source>Invalid User Input</source>
        <translation>Ungültige Eingabe</translation>
    </message>
    <message>
        <source>%1 kept the defaults of %2</source>
        <translation>%1 hat die Standardwerte für %2 beibehalten</translation>
    </message>
    <message>
        <source>Version: </source>
        <translation>Version: </translation>
    </message>
    <message>
        <source>Devices</source>
        <translation>Geräte</translation>
    </message>
    <message>
        <source>Every device seen on this network, and since when</source>
        <translation>Alle Geräte, die in diesem Netzwerk gesehen wurden, und seit wann</translation>
    </message>
</context>
<context>
    <name>TQRVNOptionsForm</name>
    <message>
        <source>&amp;Theme</source>
        <translation>&amp;Design</translation>
    </message>
    <message>
        <source>&amp;Language</source>
        <translation>&amp;Sprache</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Remove the selected ports from the list</source>
        <translation>Die ausgewählten Ports aus der Liste entfernen</translation>
    </message>
    <message>
        <source>&amp;Port</source>
        <translation>&amp;Port</translation>
    </message>
    <message>
        <source>&amp;Description</source>
        <translation>&amp;Beschreibung</translation>
    </message>
    <message>
        <source>Remove Port</source>
        <translation>Port entfernen</translation>
    </message>
    <message>
        <source>Remove the selected ports from the list (Del)</source>
        <translation>Die ausgewählten Ports aus der Liste entfernen (Entf)</translation>
    </message>
    <message>
        <source>Cannot load the translation %1</source>
        <translation>Die Übersetzung %1 kann nicht geladen werden</translation>
    </message>
    <message>
        <source>Echo &amp;requests per second</source>
        <translation>Echo-&amp;Anfragen pro Sekunde</translation>
    </message>
    <message>
        <source>Wait at &amp;least (ms)</source>
        <translation>&amp;Mindestens warten (ms)</translation>
    </message>
    <message>
        <source>&amp;Times the slowest answer</source>
        <translation>Mal die langsamste Ant&amp;wort</translation>
    </message>
</context>
<context>
    <name>TStatisticsForm</name>
    <message>
        <source>Statistics</source>
        <translation>Statistik</translation>
    </message>
    <message>
        <source>Group</source>
        <translation>Gruppe</translation>
    </message>
    <message>
        <source>Bring to Front</source>
        <translation>In den Vordergrund</translation>
    </message>
    <message>
        <source>Brings this window to the front</source>
        <translation>Holt dieses Fenster in den Vordergrund</translation>
    </message>
</context>
<context>
    <name>TaskDialog</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>VersionCheck</name>
    <message>
        <source>The transfer of the version list failed</source>
        <translation>Die Übertragung der Versionsliste ist fehlgeschlagen</translation>
    </message>
</context>
<context>
    <name>VersionDlg</name>
    <message>
        <source>Online Version Check</source>
        <translation>Online-Versionsprüfung</translation>
    </message>
    <message>
        <source>Validate Signature Online</source>
        <translation>Signatur online prüfen</translation>
    </message>
    <message>
        <source>Show SHA1 Signature</source>
        <translation>SHA1-Signatur anzeigen</translation>
    </message>
    <message>
        <source>Self Signature</source>
        <translation>Eigene Signatur</translation>
    </message>
    <message>
        <source>Found: v</source>
        <translation>Gefunden: v</translation>
    </message>
    <message>
        <source>Current Version: </source>
        <translation>Aktuelle Version: </translation>
    </message>
</context>
<context>
    <name>VersionHelper</name>
    <message>
        <source>There is a newer version available.</source>
        <translation>Eine neuere Version ist verfügbar.</translation>
    </message>
    <message>
        <source>You have the most recent version.</source>
        <translation>Sie haben die neueste Version.</translation>
    </message>
    <message>
        <source>You are probably running an Alpha/BETA version.</source>
        <translation>Sie verwenden wahrscheinlich eine Alpha-/BETA-Version.</translation>
    </message>
    <message>
        <source>No answer from the update server</source>
        <translation>Keine Antwort vom Update-Server</translation>
    </message>
    <message>
        <source>Error retrieving Version List</source>
        <translation>Fehler beim Abrufen der Versionsliste</translation>
    </message>
</context>
<context>
    <name>WhatChangedDialog</name>
    <message>
        <source>New</source>
        <translation>Neu</translation>
    </message>
    <message>
        <source>Gone</source>
        <translation>Fehlt</translation>
    </message>
    <message>
        <source>Moved</source>
        <translation>Umgezogen</translation>
    </message>
    <message>
        <source>Changed</source>
        <translation>Geändert</translation>
    </message>
    <message>
        <source>No changes</source>
        <translation>Keine Änderungen</translation>
    </message>
</context>
<context>
    <name>eMailDialog</name>
    <message>
        <source>Send this IP List by email</source>
        <translation>Diese IP-Liste per E-Mail senden</translation>
    </message>
    <message>
        <source>Type the eMail to send the report</source>
        <translation>Geben Sie die E-Mail-Adresse ein, an die der Bericht gesendet wird</translation>
    </message>
    <message>
        <source>eMail</source>
        <translation>E-Mail</translation>
    </message>
    <message>
        <source>The report will appear in the email body</source>
        <translation>Der Bericht erscheint im Text der E-Mail</translation>
    </message>
    <message>
        <source>The previous eMail is still being sent</source>
        <translation>Die vorige E-Mail wird noch gesendet</translation>
    </message>
    <message>
        <source>Invalid User Input</source>
        <translation type="vanished">Ungültige Eingabe</translation>
    </message>
    <message>
        <source>Please provide a valid eMail</source>
        <translation type="vanished">Bitte geben Sie eine gültige E-Mail-Adresse ein</translation>
    </message>
    <message>
        <source>the box is empty.</source>
        <translation>das Feld ist leer.</translation>
    </message>
    <message>
        <source>an address has a name, &quot;@&quot; and a domain, as in admin@example.org.</source>
        <translation>eine Adresse besteht aus einem Namen, „@“ und einer Domain, wie in admin@example.org.</translation>
    </message>
    <message>
        <source>the name before &quot;@&quot; cannot hold &quot;%1&quot; there.</source>
        <translation>der Name vor „@“ darf dort kein „%1“ enthalten.</translation>
    </message>
    <message>
        <source>each part of the domain after &quot;@&quot; begins with a letter, not &quot;%1&quot;.</source>
        <translation>jeder Teil der Domain nach „@“ beginnt mit einem Buchstaben, nicht mit „%1“.</translation>
    </message>
    <message>
        <source>the domain after &quot;@&quot; holds only letters, digits, dots and inner hyphens, not &quot;%1&quot;.</source>
        <translation>die Domain nach „@“ enthält nur Buchstaben, Ziffern, Punkte und innere Bindestriche, nicht „%1“.</translation>
    </message>
    <message>
        <source>the domain after &quot;@&quot; is missing or ends in &quot;.&quot; or &quot;-&quot;.</source>
        <translation>die Domain nach „@“ fehlt oder endet auf „.“ oder „-“.</translation>
    </message>
    <message>
        <source>the domain after &quot;@&quot; needs a dot, as in example.org.</source>
        <translation>die Domain nach „@“ braucht einen Punkt, wie in example.org.</translation>
    </message>
    <message>
        <source>Please provide a valid eMail: %1</source>
        <translation>Bitte geben Sie eine gültige E-Mail-Adresse ein: %1</translation>
    </message>
    <message>
        <source>eMail sent to %1 through %2 (encrypted)</source>
        <translation>E-Mail an %1 über %2 gesendet (verschlüsselt)</translation>
    </message>
    <message>
        <source>eMail sent to %1 through %2</source>
        <translation>E-Mail an %1 über %2 gesendet</translation>
    </message>
</context>
</TS>
