<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU" sourcelanguage="en">
<context>
    <name>albumhound::CommForm</name>
    <message>
        <source>Connection</source>
        <translation>Соединение</translation>
    </message>
    <message>
        <source>Select Connection:</source>
        <translation>Select Connection:</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>Ok</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Error starting Connection</source>
        <translation>Error starting Connection</translation>
    </message>
    <message>
        <source>Ok!</source>
        <translation>Ok!</translation>
    </message>
</context>
<context>
    <name>albumhound::EncodingMenu</name>
    <message>
        <source>Arabic (ISO)</source>
        <translation>Arabic (ISO)</translation>
    </message>
    <message>
        <source>Arabic (Windows)</source>
        <translation>Arabic (Windows)</translation>
    </message>
    <message>
        <source>Baltic (ISO)</source>
        <translation>Baltic (ISO)</translation>
    </message>
    <message>
        <source>Baltic (Windows)</source>
        <translation>Baltic (Windows)</translation>
    </message>
    <message>
        <source>Central European (ISO)</source>
        <translation>Central European (ISO)</translation>
    </message>
    <message>
        <source>Central European (Windows)</source>
        <translation>Central European (Windows)</translation>
    </message>
    <message>
        <source>Chinese Simplified (GB2312)</source>
        <translation>Chinese Simplified (GB2312)</translation>
    </message>
    <message>
        <source>Chinese Simplified (HZ)</source>
        <translation>Chinese Simplified (HZ)</translation>
    </message>
    <message>
        <source>Chinese Traditional (Big5)</source>
        <translation>Chinese Traditional (Big5)</translation>
    </message>
    <message>
        <source>Cyrillic (ISO)</source>
        <translation>Cyrillic (ISO)</translation>
    </message>
    <message>
        <source>Cyrillic (KOI8-R)</source>
        <translation>Cyrillic (KOI8-R)</translation>
    </message>
    <message>
        <source>Cyrillic (KOI8-U)</source>
        <translation>Cyrillic (KOI8-U)</translation>
    </message>
    <message>
        <source>Cyrillic (Windows)</source>
        <translation>Cyrillic (Windows)</translation>
    </message>
    <message>
        <source>Greek (ISO)</source>
        <translation>Greek (ISO)</translation>
    </message>
    <message>
        <source>Greek (Windows)</source>
        <translation>Greek (Windows)</translation>
    </message>
    <message>
        <source>Hebrew (ISO-Logical)</source>
        <translation>Hebrew (ISO-Logical)</translation>
    </message>
    <message>
        <source>Hebrew (Windows)</source>
        <translation>Hebrew (Windows)</translation>
    </message>
    <message>
        <source>Japanese (EUC)</source>
        <translation>Japanese (EUC)</translation>
    </message>
    <message>
        <source>Japanese (JIS)</source>
        <translation>Japanese (JIS)</translation>
    </message>
    <message>
        <source>Japanese (JIS-Allow 1 byte Kana)</source>
        <translation>Japanese (JIS-Allow 1 byte Kana)</translation>
    </message>
    <message>
        <source>Japanese (Shift-JIS)</source>
        <translation>Japanese (Shift-JIS)</translation>
    </message>
    <message>
        <source>Korean</source>
        <translation>Korean</translation>
    </message>
    <message>
        <source>Korean (EUC)</source>
        <translation>Korean (EUC)</translation>
    </message>
    <message>
        <source>Latin 3 (ISO)</source>
        <translation>Latin 3 (ISO)</translation>
    </message>
    <message>
        <source>Latin 9 (ISO)</source>
        <translation>Latin 9 (ISO)</translation>
    </message>
    <message>
        <source>Thai (Windows)</source>
        <translation>Thai (Windows)</translation>
    </message>
    <message>
        <source>Turkish (ISO)</source>
        <translation>Turkish (ISO)</translation>
    </message>
    <message>
        <source>Turkish (Windows)</source>
        <translation>Turkish (Windows)</translation>
    </message>
    <message>
        <source>US-ASCII</source>
        <translation>US-ASCII</translation>
    </message>
    <message>
        <source>Vietnamese (Windows)</source>
        <translation>Vietnamese (Windows)</translation>
    </message>
    <message>
        <source>Western European (ISO)</source>
        <translation>Western European (ISO)</translation>
    </message>
    <message>
        <source>Western European (Windows)</source>
        <translation>Western European (Windows)</translation>
    </message>
</context>
<context>
    <name>albumhound::InfoForm</name>
    <message>
        <source>Program</source>
        <translation>Program</translation>
    </message>
    <message>
        <source>Sources: MusicBrainz (its data is CC0) by default, as the freedb web search went offline in 2020; Options still offers freedb.</source>
        <translation>Источники: MusicBrainz (данные CC0) по умолчанию, так как веб-поиск freedb закрыт в 2020 г.; freedb — в параметрах.</translation>
    </message>
    <message>
        <source>Looks up the discographies of music performers on the site %1. The search results are shown on the screen as a catalogue. The author does not guarantee that the program works properly if the server %1 changes the way it works.</source>
        <translation>Поиск дискографий музыкальных исполнителей на сайте %1. Результаты поиска выводятся на экран в виде каталога. Автор не гарантирует нормальную работу программы в случае изменения работы сервера %1.</translation>
    </message>
    <message>
        <source>About Albumhound</source>
        <translation>О программе Albumhound</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>Ok</translation>
    </message>
</context>
<context>
    <name>albumhound::MainWindow</name>
    <message>
        <source>Artist</source>
        <translation>Артист</translation>
    </message>
    <message>
        <source>Album</source>
        <translation>Альбом</translation>
    </message>
    <message>
        <source>Artist / Album / Track</source>
        <translation>Артист / Альбом / Трек</translation>
    </message>
    <message>
        <source>No.</source>
        <translation>№</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Время</translation>
    </message>
    <message>
        <source>Genre</source>
        <translation>Жанр</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Stop the search (Esc)</source>
        <translation>Остановить поиск (Esc)</translation>
    </message>
    <message>
        <source>Search (Enter)</source>
        <translation>Искать (Enter)</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Параметры</translation>
    </message>
    <message>
        <source>About Albumhound</source>
        <translation>О программе Albumhound</translation>
    </message>
    <message>
        <source>Search words</source>
        <translation>Слова для поиска</translation>
    </message>
    <message>
        <source>Right-click: encoding</source>
        <translation>Правый щелчок: кодировка</translation>
    </message>
    <message>
        <source>New catalogue (Ctrl+N)</source>
        <translation>Новый каталог (Ctrl+N)</translation>
    </message>
    <message>
        <source>Open a catalogue (Ctrl+O)</source>
        <translation>Открыть каталог (Ctrl+O)</translation>
    </message>
    <message>
        <source>Save the catalogue (Ctrl+S)</source>
        <translation>Сохранить каталог (Ctrl+S)</translation>
    </message>
    <message>
        <source>Opening the catalogue %1</source>
        <translation>Открывается каталог %1</translation>
    </message>
    <message>
        <source>Saving the catalogue %1</source>
        <translation>Сохраняется каталог %1</translation>
    </message>
    <message>
        <source>Name to find (Ctrl+F)</source>
        <translation>Имя для поиска (Ctrl+F)</translation>
    </message>
    <message>
        <source>Find next (Enter)</source>
        <translation>Найти следующее (Enter)</translation>
    </message>
    <message>
        <source>File of the catalogue (*.cqm)</source>
        <translation>File of the catalogue (*.cqm)</translation>
    </message>
    <message>
        <source>Specify name of the catalogue</source>
        <translation>Specify name of the catalogue</translation>
    </message>
    <message>
        <source>Select the catalogue</source>
        <translation>Select the catalogue</translation>
    </message>
    <message>
        <source>%1 already exists.
Do you want to replace it?</source>
        <translation>%1 уже существует.
Заменить его?</translation>
    </message>
    <message>
        <source>The settings could not be saved.</source>
        <translation>Не удалось сохранить настройки.</translation>
    </message>
    <message>
        <source>Catalogue</source>
        <translation>Каталог</translation>
    </message>
</context>
<context>
    <name>albumhound::OptionForm</name>
    <message>
        <source>Options</source>
        <translation>Параметры</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>Ok</translation>
    </message>
    <message>
        <source>Albums</source>
        <translation>Albums</translation>
    </message>
    <message>
        <source>Filtration</source>
        <translation>Filtration</translation>
    </message>
    <message>
        <source>No more</source>
        <translation>No more</translation>
    </message>
    <message>
        <source>Default Connection Setting</source>
        <translation>Default Connection Setting</translation>
    </message>
    <message>
        <source>Bold</source>
        <translation>Bold</translation>
    </message>
    <message>
        <source>Proxi:</source>
        <translation>Proxi:</translation>
    </message>
    <message>
        <source>Port:</source>
        <translation>Port:</translation>
    </message>
    <message>
        <source>Username:</source>
        <translation>Username:</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Password:</translation>
    </message>
    <message>
        <source>Exceptions (Separated by&quot;;&quot;):</source>
        <translation>Exceptions (Separated by&quot;;&quot;):</translation>
    </message>
    <message>
        <source>Where searches go</source>
        <translation>Куда уходит поиск</translation>
    </message>
    <message>
        <source>freedb web search</source>
        <translation>веб-поиск freedb</translation>
    </message>
    <message>
        <source>Your e-mail</source>
        <translation>Ваш e-mail</translation>
    </message>
    <message>
        <source>Font</source>
        <translation>Шрифт</translation>
    </message>
    <message>
        <source>Font height</source>
        <translation>Высота шрифта</translation>
    </message>
    <message>
        <source>Your e-mail address, sent with each MusicBrainz and gnudb request as the services ask</source>
        <translation>Ваш адрес e-mail; он уходит с каждым запросом к MusicBrainz и gnudb, как просят сервисы</translation>
    </message>
</context>
</TS>
