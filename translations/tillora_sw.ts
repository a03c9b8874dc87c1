<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="sw">
<context>
    <name></name>
    <message id="Could not open the folder.">
        <source></source>
        <translation>Imeshindikana kufungua folda.</translation>
    </message>
    <message id="Point of sale and back office for Kenyan pharmacies">
        <source></source>
        <translation>Mauzo na usimamizi wa ofisi kwa famasia za Kenya</translation>
    </message>
    <message id="Device ID">
        <source></source>
        <translation>Nambari ya kifaa</translation>
    </message>
    <message id="Copy">
        <source></source>
        <translation>Nakili</translation>
    </message>
    <message id="Data folder">
        <source></source>
        <translation>Folda ya data</translation>
    </message>
    <message id="Open">
        <source></source>
        <translation>Fungua</translation>
    </message>
    <message id="Works fully offline. Your records never leave this computer unless you back them up.">
        <source></source>
        <translation>Inafanya kazi bila mtandao kabisa. Kumbukumbu zako haziondoki kwenye kompyuta hii isipokuwa ukizihifadhi nakala.</translation>
    </message>
    <message id="Last backup: %1">
        <source></source>
        <translation>Nakala ya mwisho: %1</translation>
    </message>
    <message id="No backup yet.">
        <source></source>
        <translation>Bado hakuna nakala rudufu.</translation>
    </message>
    <message id="Backing up…">
        <source></source>
        <translation>Inahifadhi nakala…</translation>
    </message>
    <message id="Back up now">
        <source></source>
        <translation>Hifadhi nakala sasa</translation>
    </message>
    <message id="Backing up… %1 %">
        <source></source>
        <translation>Inahifadhi nakala… %1 %</translation>
    </message>
    <message id="Backup &amp; Restore">
        <source></source>
        <translation>Nakala Rudufu na Kurejesha</translation>
    </message>
    <message id="Everything lives on this computer. Backups are what protect the pharmacy if it breaks or is stolen.">
        <source></source>
        <translation>Kila kitu kiko kwenye kompyuta hii. Nakala rudufu ndizo zinazolinda famasia ikiharibika au ikiibiwa.</translation>
    </message>
    <message id="Automatic backup">
        <source></source>
        <translation>Nakala rudufu ya moja kwa moja</translation>
    </message>
    <message id="Best: a folder on a USB drive, a second disk, or a OneDrive / Google Drive folder so a copy also leaves the building. The last 30 backups are kept.">
        <source></source>
        <translation>Bora zaidi: folda kwenye diski ya USB, diski ya pili, au folda ya OneDrive / Google Drive ili nakala pia itoke nje ya jengo. Nakala 30 za mwisho huhifadhiwa.</translation>
    </message>
    <message id="Back up every day and every time Tillora closes">
        <source></source>
        <translation>Hifadhi nakala kila siku na kila Tillora inapofungwa</translation>
    </message>
    <message id="Change folder">
        <source></source>
        <translation>Badilisha folda</translation>
    </message>
    <message id="Backups in this folder">
        <source></source>
        <translation>Nakala rudufu kwenye folda hii</translation>
    </message>
    <message id="None yet. Press &quot;Back up now&quot;.">
        <source></source>
        <translation>Bado hakuna. Bonyeza &quot;Hifadhi nakala sasa&quot;.</translation>
    </message>
    <message id="Show">
        <source></source>
        <translation>Onyesha</translation>
    </message>
    <message id="Restore, or move from the phone app">
        <source></source>
        <translation>Rejesha, au hamia kutoka programu ya simu</translation>
    </message>
    <message id="Restore a backup made here, or a backup from the Tillora phone app to move your pharmacy to this computer. Everything on this computer is replaced and Tillora restarts.">
        <source></source>
        <translation>Rejesha nakala rudufu iliyotengenezwa hapa, au nakala kutoka programu ya simu ya Tillora ili kuhamishia famasia yako kwenye kompyuta hii. Kila kitu kwenye kompyuta hii hubadilishwa na Tillora huanza upya.</translation>
    </message>
    <message id="Open restore">
        <source></source>
        <translation>Fungua urejeshaji</translation>
    </message>
    <message id="Backup failed: %1">
        <source></source>
        <translation>Nakala rudufu imeshindikana: %1</translation>
    </message>
    <message id="Switch off automatic backup?">
        <source></source>
        <translation>Zima nakala rudufu ya moja kwa moja?</translation>
    </message>
    <message id="Tillora will no longer back up every day and when it closes. If this computer breaks or is stolen, only backups made by hand are left.">
        <source></source>
        <translation>Tillora haitahifadhi nakala tena kila siku na inapofungwa. Kompyuta hii ikiharibika au ikiibiwa, zitabaki nakala ulizotengeneza mwenyewe tu.</translation>
    </message>
    <message id="Switch off">
        <source></source>
        <translation>Zima</translation>
    </message>
    <message id="Switch off automatic backup">
        <source></source>
        <translation>Kuzima nakala rudufu ya moja kwa moja</translation>
    </message>
    <message id="Restore">
        <source></source>
        <translation>Rejesha</translation>
    </message>
    <message id="Replace all data on this computer?">
        <source></source>
        <translation>Badilisha data yote kwenye kompyuta hii?</translation>
    </message>
    <message id="Everything currently in the app will be replaced by this backup. This cannot be undone. The app will restart and you will sign in again.">
        <source></source>
        <translation>Kila kitu kilichopo sasa kwenye programu kitabadilishwa na nakala hii. Hili haliwezi kutenduliwa. Programu itaanza upya na utaingia tena.</translation>
    </message>
    <message id="Go back to %1?">
        <source></source>
        <translation>Rudi kwenye nakala ya %1?</translation>
    </message>
    <message id="Everything entered after this copy was made will be lost. This cannot be undone. The app will restart and you will sign in again.">
        <source></source>
        <translation>Kila kitu kilichoingizwa baada ya nakala hii kutengenezwa kitapotea. Hili haliwezi kutenduliwa. Programu itaanza upya na utaingia tena.</translation>
    </message>
    <message id="Backup and Restore">
        <source></source>
        <translation>Nakala Rudufu na Kurejesha</translation>
    </message>
    <message id="%1: a date after today. The computer's clock was or is wrong; set it right and make a backup now.">
        <source></source>
        <translation>%1: tarehe iliyo baada ya leo. Saa ya kompyuta ilikuwa au ina makosa; irekebishe na uhifadhi nakala sasa.</translation>
    </message>
    <message id="Working">
        <source></source>
        <translation>Inashughulikiwa</translation>
    </message>
    <message id="Restore from a backup">
        <source></source>
        <translation>Rejesha kutoka nakala rudufu</translation>
    </message>
    <message id="Automatic daily copies">
        <source></source>
        <translation>Nakala za kila siku za moja kwa moja</translation>
    </message>
    <message id="These stay on this computer, so still send a backup elsewhere.">
        <source></source>
        <translation>Hizi hubaki kwenye kompyuta hii, kwa hivyo bado tuma nakala rudufu mahali pengine.</translation>
    </message>
    <message id="Restore a backup">
        <source></source>
        <translation>Kurejesha nakala rudufu</translation>
    </message>
    <message id="Restore a daily copy">
        <source></source>
        <translation>Kurejesha nakala ya kila siku</translation>
    </message>
    <message id="User Manual">
        <source></source>
        <translation>Mwongozo</translation>
    </message>
    <message id="Branch ID">
        <source></source>
        <translation>Nambari ya tawi</translation>
    </message>
    <message id="Device serial number (from KRA)">
        <source></source>
        <translation>Nambari ya kifaa (kutoka KRA)</translation>
    </message>
    <message id="eTIMS address (sandbox or production)">
        <source></source>
        <translation>Anwani ya eTIMS (sandbox au production)</translation>
    </message>
    <message id="Default item class code">
        <source></source>
        <translation>Msimbo wa kawaida wa aina ya bidhaa</translation>
    </message>
    <message id="Business short code">
        <source></source>
        <translation>Short code ya biashara</translation>
    </message>
    <message id="Till number (Buy Goods only)">
        <source></source>
        <translation>Nambari ya Till (Buy Goods pekee)</translation>
    </message>
    <message id="Callback address (required by Safaricom)">
        <source></source>
        <translation>Anwani ya callback (inahitajika na Safaricom)</translation>
    </message>
    <message id="Username (&quot;sandbox&quot; to test)">
        <source></source>
        <translation>Jina la mtumiaji (&quot;sandbox&quot; kwa majaribio)</translation>
    </message>
    <message id="API key">
        <source></source>
        <translation>Ufunguo wa API</translation>
    </message>
    <message id="Sender ID (optional)">
        <source></source>
        <translation>Jina la mtumaji (si lazima)</translation>
    </message>
    <message id="Upload address">
        <source></source>
        <translation>Anwani ya kupakia</translation>
    </message>
    <message id="Access token">
        <source></source>
        <translation>Tokeni ya ufikiaji</translation>
    </message>
    <message id="Version file address">
        <source></source>
        <translation>Anwani ya faili ya toleo</translation>
    </message>
    <message id="M-Pesa payment prompt">
        <source></source>
        <translation>Ombi la malipo la M-Pesa</translation>
    </message>
    <message id="Online backup">
        <source></source>
        <translation>Nakala rudufu mtandaoni</translation>
    </message>
    <message id="Update alerts">
        <source></source>
        <translation>Arifa za matoleo mapya</translation>
    </message>
    <message id="Device initialised. CMC key saved.">
        <source></source>
        <translation>Kifaa kimeanzishwa. Ufunguo wa CMC umehifadhiwa.</translation>
    </message>
    <message id="Not initialised yet. Save, then press Initialise device.">
        <source></source>
        <translation>Bado hakijaanzishwa. Hifadhi, kisha bonyeza Anzisha kifaa.</translation>
    </message>
    <message id="Initialise device">
        <source></source>
        <translation>Anzisha kifaa</translation>
    </message>
    <message id="You need KRA eTIMS registration as a VAT-registered business (or a KRA-approved integrator account). Test in the sandbox before switching to production.">
        <source></source>
        <translation>Unahitaji usajili wa eTIMS wa KRA kama biashara iliyosajiliwa kwa VAT (au akaunti ya kiunganishi iliyoidhinishwa na KRA). Jaribu kwenye sandbox kabla ya kuhamia production.</translation>
    </message>
    <message id="Account: ">
        <source></source>
        <translation>Akaunti: </translation>
    </message>
    <message id="Sandbox">
        <source></source>
        <translation>Majaribio</translation>
    </message>
    <message id="Live">
        <source></source>
        <translation>Halisi</translation>
    </message>
    <message id="Saved. Reopen the till tab to show the prompt button.">
        <source></source>
        <translation>Imehifadhiwa. Fungua upya kichupo cha kaunta ili kitufe cha ombi kionekane.</translation>
    </message>
    <message id="Get the consumer key, secret and passkey from Safaricom's developer portal (developer.safaricom.co.ke) after going live with your Paybill or Till.">
        <source></source>
        <translation>Pata consumer key, secret na passkey kutoka tovuti ya wasanidi ya Safaricom (developer.safaricom.co.ke) baada ya Paybill au Till yako kuanza kutumika rasmi.</translation>
    </message>
    <message id="Send test SMS to the pharmacy phone">
        <source></source>
        <translation>Tuma SMS ya majaribio kwa simu ya famasia</translation>
    </message>
    <message id="Last: %1">
        <source></source>
        <translation>Ya mwisho: %1</translation>
    </message>
    <message id="Last failure: %1">
        <source></source>
        <translation>Hitilafu ya mwisho: %1</translation>
    </message>
    <message id="Your server must accept a multipart upload named &quot;backup&quot; with a Bearer token. The local backup always happens first.">
        <source></source>
        <translation>Seva yako lazima ipokee upakiaji wa multipart unaoitwa &quot;backup&quot; wenye tokeni ya Bearer. Nakala rudufu ya kompyuta hii hufanyika kwanza kila wakati.</translation>
    </message>
    <message id="Publish a file like {&quot;version&quot;: &quot;1.1.0&quot;, &quot;url&quot;: &quot;https://…/setup.exe&quot;, &quot;notes&quot;: &quot;What is new&quot;}.">
        <source></source>
        <translation>Chapisha faili kama {&quot;version&quot;: &quot;1.1.0&quot;, &quot;url&quot;: &quot;https://…/setup.exe&quot;, &quot;notes&quot;: &quot;Kilicho kipya&quot;}.</translation>
    </message>
    <message id="Save">
        <source></source>
        <translation>Hifadhi</translation>
    </message>
    <message id="Send every sale to KRA as an electronic tax invoice (OSCU). Sales queue offline and send later.">
        <source></source>
        <translation>Tuma kila mauzo kwa KRA kama ankara ya kodi ya kielektroniki (OSCU). Mauzo yaliyofanywa bila mtandao husubiri na kutumwa baadaye.</translation>
    </message>
    <message id="Send an M-Pesa PIN prompt to the customer's phone from the till (Safaricom Daraja).">
        <source></source>
        <translation>Tuma ombi la PIN ya M-Pesa kwenye simu ya mteja kutoka kaunta (Safaricom Daraja).</translation>
    </message>
    <message id="Refill and payment reminders by SMS.">
        <source></source>
        <translation>Vikumbusho vya kujaza dawa na malipo kwa SMS.</translation>
    </message>
    <message id="After each daily backup, also upload a copy to your server.">
        <source></source>
        <translation>Baada ya kila nakala rudufu ya kila siku, pakia pia nakala kwenye seva yako.</translation>
    </message>
    <message id="When Tillora opens it checks %1 for a newer version of Tillora.">
        <source></source>
        <translation>Tillora inapofunguliwa hukagua %1 kuona kama kuna toleo jipya la Tillora.</translation>
    </message>
    <message id="Online Services">
        <source></source>
        <translation>Huduma za Mtandaoni</translation>
    </message>
    <message id="Optional. Tillora keeps working offline; these run only when switched on and the internet is available.">
        <source></source>
        <translation>Si lazima. Tillora huendelea kufanya kazi bila mtandao; huduma hizi hufanya kazi tu zikiwashwa na intaneti ikiwepo.</translation>
    </message>
    <message id="Saved.">
        <source></source>
        <translation>Imehifadhiwa.</translation>
    </message>
    <message id="Device initialised with KRA.">
        <source></source>
        <translation>Kifaa kimeanzishwa na KRA.</translation>
    </message>
    <message id="The pharmacy has no phone number. Add it in Pharmacy Settings, then send the test.">
        <source></source>
        <translation>Famasia haina nambari ya simu. Iongeze kwenye Mipangilio ya Famasia, kisha utume jaribio.</translation>
    </message>
    <message id="Test SMS to %1: %2">
        <source></source>
        <translation>SMS ya majaribio kwa %1: %2</translation>
    </message>
    <message id="Ask each time (Windows print dialog)">
        <source></source>
        <translation>Uliza kila mara (dirisha la Windows)</translation>
    </message>
    <message id="Enter a rate from 0 to 100.">
        <source></source>
        <translation>Weka kiwango kuanzia 0 hadi 100.</translation>
    </message>
    <message id="Pharmacy name">
        <source></source>
        <translation>Jina la famasia</translation>
    </message>
    <message id="Phone">
        <source></source>
        <translation>Simu</translation>
    </message>
    <message id="Location">
        <source></source>
        <translation>Mahali</translation>
    </message>
    <message id="Save details">
        <source></source>
        <translation>Hifadhi maelezo</translation>
    </message>
    <message id="KRA PIN, PPB licence, pharmacist">
        <source></source>
        <translation>KRA PIN, PPB, mfamasia</translation>
    </message>
    <message id="Language for pharmacy tools">
        <source></source>
        <translation>Lugha ya zana za famasia</translation>
    </message>
    <message id="English">
        <source></source>
        <translation>Kiingereza</translation>
    </message>
    <message id="After the Z report">
        <source></source>
        <translation>Baada ya ripoti ya Z</translation>
    </message>
    <message id="Start the next day">
        <source></source>
        <translation>Anza siku inayofuata</translation>
    </message>
    <message id="Reopen the day">
        <source></source>
        <translation>Fungua siku tena</translation>
    </message>
    <message id="80 mm roll">
        <source></source>
        <translation>Roli 80 mm</translation>
    </message>
    <message id="58 mm roll">
        <source></source>
        <translation>Roli 58 mm</translation>
    </message>
    <message id="A4 page">
        <source></source>
        <translation>Ukurasa A4</translation>
    </message>
    <message id="Paper">
        <source></source>
        <translation>Karatasi</translation>
    </message>
    <message id="Receipt printer">
        <source></source>
        <translation>Printa ya risiti</translation>
    </message>
    <message id="Print the receipt automatically after every sale">
        <source></source>
        <translation>Chapisha risiti yenyewe baada ya kila mauzo</translation>
    </message>
    <message id="Show &quot;Tillora · Powered by Quorvel&quot; at the bottom">
        <source></source>
        <translation>Onyesha &quot;Tillora · Powered by Quorvel&quot; chini ya risiti</translation>
    </message>
    <message id="Thank-you message on receipts">
        <source></source>
        <translation>Ujumbe wa shukrani kwenye risiti</translation>
    </message>
    <message id="Save printing">
        <source></source>
        <translation>Hifadhi uchapishaji</translation>
    </message>
    <message id="Test with last sale">
        <source></source>
        <translation>Jaribu printa</translation>
    </message>
    <message id="Thermal printers work once Windows has their driver installed (USB, network or Bluetooth paired in Windows Settings).">
        <source></source>
        <translation>Printa za joto (thermal) hufanya kazi baada ya Windows kusakinisha driver yake (USB, mtandao au Bluetooth iliyounganishwa kwenye Windows Settings).</translation>
    </message>
    <message id="Add">
        <source></source>
        <translation>Ongeza</translation>
    </message>
    <message id="Payment methods">
        <source></source>
        <translation>Njia za malipo</translation>
    </message>
    <message id="No VAT rates. Most medicines in Kenya are VAT-exempt; add &quot;VAT 16%&quot; for taxable items such as cosmetics.">
        <source></source>
        <translation>Hakuna viwango vya VAT. Dawa nyingi nchini Kenya hazitozwi VAT; ongeza &quot;VAT 16%&quot; kwa bidhaa zinazotozwa kodi kama vipodozi.</translation>
    </message>
    <message id="Choose the VAT rate on each medicine in Medicines &amp; Stock.">
        <source></source>
        <translation>Chagua kiwango cha VAT cha kila dawa kwenye Dawa na Bidhaa.</translation>
    </message>
    <message id="VAT rates">
        <source></source>
        <translation>Viwango vya VAT</translation>
    </message>
    <message id="%1 (default)">
        <source></source>
        <translation>%1 (chaguo-msingi)</translation>
    </message>
    <message id="Pharmacy Settings">
        <source></source>
        <translation>Mipangilio ya Famasia</translation>
    </message>
    <message id="Details on receipts, printers, payment methods and VAT">
        <source></source>
        <translation>Maelezo kwenye risiti, printa, njia za malipo na VAT</translation>
    </message>
    <message id="Pharmacy details">
        <source></source>
        <translation>Maelezo ya famasia</translation>
    </message>
    <message id="Receipts and printer">
        <source></source>
        <translation>Risiti na printa</translation>
    </message>
    <message id="Pharmacy details saved.">
        <source></source>
        <translation>Maelezo ya famasia yamehifadhiwa.</translation>
    </message>
    <message id="Printing settings saved.">
        <source></source>
        <translation>Mipangilio ya uchapishaji imehifadhiwa.</translation>
    </message>
    <message id="Make one sale first, then test the printer with its receipt.">
        <source></source>
        <translation>Fanya mauzo moja kwanza, kisha ujaribu printa kwa risiti yake.</translation>
    </message>
    <message id="Name">
        <source></source>
        <translation>Jina</translation>
    </message>
    <message id="Rate %">
        <source></source>
        <translation>Kiwango %</translation>
    </message>
    <message id="New VAT rate">
        <source></source>
        <translation>Kiwango kipya cha VAT</translation>
    </message>
    <message id="New payment method">
        <source></source>
        <translation>Njia mpya ya malipo</translation>
    </message>
    <message id="Type a name.">
        <source></source>
        <translation>Andika jina.</translation>
    </message>
    <message id="Custom">
        <source></source>
        <translation>Maalum</translation>
    </message>
    <message id="Cashier">
        <source></source>
        <translation>Keshia</translation>
    </message>
    <message id="Sell">
        <source></source>
        <translation>Uuzaji</translation>
    </message>
    <message id="People">
        <source></source>
        <translation>Watu</translation>
    </message>
    <message id="Pharmacist">
        <source></source>
        <translation>Mfamasia</translation>
    </message>
    <message id="Pharmacy">
        <source></source>
        <translation>Famasia</translation>
    </message>
    <message id="Stock">
        <source></source>
        <translation>Bidhaa</translation>
    </message>
    <message id="Store keeper">
        <source></source>
        <translation>Mtunza zilizopo</translation>
    </message>
    <message id="Accountant">
        <source></source>
        <translation>Mhasibu</translation>
    </message>
    <message id="Money">
        <source></source>
        <translation>Pesa</translation>
    </message>
    <message id="Reports">
        <source></source>
        <translation>Ripoti</translation>
    </message>
    <message id="Manager">
        <source></source>
        <translation>Meneja</translation>
    </message>
    <message id="Give discounts">
        <source></source>
        <translation>Kutoa punguzo</translation>
    </message>
    <message id="Change prices">
        <source></source>
        <translation>Kubadilisha bei</translation>
    </message>
    <message id="Switch price level">
        <source></source>
        <translation>Kubadilisha kiwango cha bei</translation>
    </message>
    <message id="Sell on credit">
        <source></source>
        <translation>Kuuza kwa mkopo</translation>
    </message>
    <message id="Take returns">
        <source></source>
        <translation>Kupokea marejesho</translation>
    </message>
    <message id="Void sales">
        <source></source>
        <translation>Kufuta mauzo</translation>
    </message>
    <message id="See profit">
        <source></source>
        <translation>Kuona faida</translation>
    </message>
    <message id="Receive stock">
        <source></source>
        <translation>Pokea bidhaa</translation>
    </message>
    <message id="Edit medicines">
        <source></source>
        <translation>Kuhariri dawa</translation>
    </message>
    <message id="Stock take">
        <source></source>
        <translation>Kuhesabu bidhaa</translation>
    </message>
    <message id="Delete records">
        <source></source>
        <translation>Kufuta rekodi</translation>
    </message>
    <message id="Edit customers">
        <source></source>
        <translation>Kuhariri wateja</translation>
    </message>
    <message id="Export to Excel">
        <source></source>
        <translation>Hamisha kwenda Excel</translation>
    </message>
    <message id="Open the drawer">
        <source></source>
        <translation>Kufungua droo</translation>
    </message>
    <message id="Day end">
        <source></source>
        <translation>Mwisho wa siku</translation>
    </message>
    <message id="Send SMS">
        <source></source>
        <translation>Kutuma SMS</translation>
    </message>
    <message id="Approve staff">
        <source></source>
        <translation>Kuidhinisha wafanyakazi</translation>
    </message>
    <message id="Email (used to sign in)">
        <source></source>
        <translation>Barua pepe (ya kuingia)</translation>
    </message>
    <message id="Password (6+ characters)">
        <source></source>
        <translation>Nenosiri (herufi 6 au zaidi)</translation>
    </message>
    <message id="New password (optional)">
        <source></source>
        <translation>Nenosiri jipya (si lazima)</translation>
    </message>
    <message id="All">
        <source></source>
        <translation>Zote</translation>
    </message>
    <message id="New staff member">
        <source></source>
        <translation>Mfanyakazi mpya</translation>
    </message>
    <message id="Save staff member">
        <source></source>
        <translation>Hifadhi mfanyakazi</translation>
    </message>
    <message id="New PIN">
        <source></source>
        <translation>PIN mpya</translation>
    </message>
    <message id="Type it again">
        <source></source>
        <translation>Iandike tena</translation>
    </message>
    <message id="Manager PIN for %1">
        <source></source>
        <translation>PIN ya meneja ya %1</translation>
    </message>
    <message id="Set a manager PIN">
        <source></source>
        <translation>Weka PIN ya meneja</translation>
    </message>
    <message id="Without one, staff cannot get approval for discounts, refunds or price changes beyond their permissions.">
        <source></source>
        <translation>Bila hiyo, wafanyakazi hawawezi kupata idhini ya punguzo, marejesho au mabadiliko ya bei zaidi ya ruhusa zao.</translation>
    </message>
    <message id="No staff yet. Add each cashier so every sale shows who made it.">
        <source></source>
        <translation>Bado hakuna wafanyakazi. Ongeza kila keshia ili kila mauzo yaonyeshe aliyeyafanya.</translation>
    </message>
    <message id="Role">
        <source></source>
        <translation>Cheo</translation>
    </message>
    <message id="Screens">
        <source></source>
        <translation>Skrini</translation>
    </message>
    <message id="Actions">
        <source></source>
        <translation>Vitendo</translation>
    </message>
    <message id="Max discount">
        <source></source>
        <translation>Punguzo la juu</translation>
    </message>
    <message id="Edit">
        <source></source>
        <translation>Hariri</translation>
    </message>
    <message id="Set manager PIN">
        <source></source>
        <translation>Weka PIN ya meneja</translation>
    </message>
    <message id="Remove">
        <source></source>
        <translation>Ondoa</translation>
    </message>
    <message id="Change my manager PIN">
        <source></source>
        <translation>Badilisha PIN yangu ya meneja</translation>
    </message>
    <message id="Set my manager PIN">
        <source></source>
        <translation>Weka PIN yangu ya meneja</translation>
    </message>
    <message id="Staff &amp; Permissions">
        <source></source>
        <translation>Wafanyakazi na Ruhusa</translation>
    </message>
    <message id="Each person signs in with their own email, so the Activity Log shows exactly who did what.">
        <source></source>
        <translation>Kila mtu huingia kwa barua pepe yake, ili Kumbukumbu za Shughuli zionyeshe hasa nani alifanya nini.</translation>
    </message>
    <message id="Remove %1?">
        <source></source>
        <translation>Ondoa %1?</translation>
    </message>
    <message id="They will no longer be able to sign in. Their past sales stay on record.">
        <source></source>
        <translation>Hataweza tena kuingia. Mauzo yake ya awali yatabaki kwenye kumbukumbu.</translation>
    </message>
    <message id="Plug the drawer into the receipt printer (RJ11 cable). Tillora sends the standard &quot;open drawer&quot; signal through that printer.">
        <source></source>
        <translation>Chomeka droo kwenye printa ya risiti (kebo ya RJ11). Tillora hutuma ishara ya kawaida ya &quot;fungua droo&quot; kupitia printa hiyo.</translation>
    </message>
    <message id="Printer the drawer is connected to">
        <source></source>
        <translation>Printa ambayo droo imeunganishwa nayo</translation>
    </message>
    <message id="Open automatically when a sale includes cash">
        <source></source>
        <translation>Fungua yenyewe mauzo yakiwa na pesa taslimu</translation>
    </message>
    <message id="Test drawer">
        <source></source>
        <translation>Jaribu droo</translation>
    </message>
    <message id="Cash drawer">
        <source></source>
        <translation>Droo ya pesa</translation>
    </message>
    <message id="No cash drawer">
        <source></source>
        <translation>Hakuna droo ya pesa</translation>
    </message>
    <message id="Shows the customer each item, the total and their change. Use a second monitor facing the customer, or a cheap tablet on the counter.">
        <source></source>
        <translation>Humwonyesha mteja kila bidhaa, jumla na chenji yake. Tumia skrini ya pili inayomwelekea mteja, au tableti ya bei nafuu kwenye kaunta.</translation>
    </message>
    <message id="Turn on the customer display">
        <source></source>
        <translation>Washa skrini ya mteja</translation>
    </message>
    <message id="Allow a tablet on the shop Wi-Fi to show it">
        <source></source>
        <translation>Ruhusu tableti kwenye Wi-Fi ya duka kuionyesha</translation>
    </message>
    <message id="Windows may ask to allow Tillora through the firewall.">
        <source></source>
        <translation>Windows inaweza kuuliza kama iruhusu Tillora kupita kwenye firewall.</translation>
    </message>
    <message id="Opening the customer display to the shop network">
        <source></source>
        <translation>Kufungua skrini ya mteja kwa mtandao wa duka</translation>
    </message>
    <message id="Open this address full screen (F11) on the display:">
        <source></source>
        <translation>Fungua anwani hii kwa skrini nzima (F11) kwenye skrini ya mteja:</translation>
    </message>
    <message id="http://%1:%2   (from a tablet)">
        <source></source>
        <translation>http://%1:%2   (kutoka kwa tableti)</translation>
    </message>
    <message id="Open customer display">
        <source></source>
        <translation>Fungua skrini ya mteja</translation>
    </message>
    <message id="The browser could not be started.">
        <source></source>
        <translation>Kivinjari hakikuweza kufunguliwa.</translation>
    </message>
    <message id="The customer display is not running.">
        <source></source>
        <translation>Skrini ya mteja haifanyi kazi.</translation>
    </message>
    <message id="Customer display">
        <source></source>
        <translation>Skrini ya mteja</translation>
    </message>
    <message id="Another copy of Tillora on this computer holds port %1. Close it, then save here again.">
        <source></source>
        <translation>Nakala nyingine ya Tillora kwenye kompyuta hii inatumia port %1. Ifunge, kisha uhifadhi hapa tena.</translation>
    </message>
    <message id="Another copy of Tillora on this computer holds port %1, so this display uses port %2. A screen or tablet opened at port %1 shows the other copy's sales: open the address above instead.">
        <source></source>
        <translation>Nakala nyingine ya Tillora kwenye kompyuta hii inatumia port %1, kwa hiyo skrini hii ya mteja inatumia port %2. Skrini au tableti iliyofunguliwa kwa port %1 inaonyesha mauzo ya nakala hiyo nyingine: fungua anwani iliyo juu badala yake.</translation>
    </message>
    <message id="Another program on this computer holds port %1, so this display uses port %2. Open the address above on the display.">
        <source></source>
        <translation>Programu nyingine kwenye kompyuta hii inatumia port %1, kwa hiyo skrini hii ya mteja inatumia port %2. Fungua anwani iliyo juu kwenye skrini ya mteja.</translation>
    </message>
    <message id="Touch mode for the till">
        <source></source>
        <translation>Hali ya kugusa kwa kaunta</translation>
    </message>
    <message id="Taller rows, bigger numbers and an on-screen number pad with &quot;Exact&quot; and &quot;Pay&quot; keys.">
        <source></source>
        <translation>Safu ndefu zaidi, tarakimu kubwa zaidi na kibodi ya namba kwenye skrini yenye vitufe vya &quot;Exact&quot; na &quot;Pay&quot;.</translation>
    </message>
    <message id="Touch screen">
        <source></source>
        <translation>Skrini ya kugusa</translation>
    </message>
    <message id="Till Devices">
        <source></source>
        <translation>Vifaa vya Kaunta</translation>
    </message>
    <message id="Settings for the devices on this computer only.">
        <source></source>
        <translation>Mipangilio ya vifaa vya kompyuta hii pekee.</translation>
    </message>
    <message id="Saved for this computer. Reopen the till tab to apply touch mode.">
        <source></source>
        <translation>Imehifadhiwa kwa kompyuta hii. Fungua upya kichupo cha kaunta ili hali ya kugusa ianze kutumika.</translation>
    </message>
    <message id="Test the cash drawer">
        <source></source>
        <translation>Kujaribu droo ya pesa</translation>
    </message>
    <message id="Signal sent. The drawer should open.">
        <source></source>
        <translation>Ishara imetumwa. Droo inapaswa kufunguka.</translation>
    </message>
    <message id="Dashboard">
        <source></source>
        <translation>Ukurasa Mkuu</translation>
    </message>
    <message id="Overview">
        <source></source>
        <translation>Muhtasari</translation>
    </message>
    <message id="Point of Sale">
        <source></source>
        <translation>Kaunta ya Mauzo</translation>
    </message>
    <message id="Sales History">
        <source></source>
        <translation>Historia ya Mauzo</translation>
    </message>
    <message id="Prescriptions">
        <source></source>
        <translation>Maagizo ya Daktari</translation>
    </message>
    <message id="Quotations">
        <source></source>
        <translation>Nukuu za Bei</translation>
    </message>
    <message id="Shift Handover">
        <source></source>
        <translation>Makabidhiano ya Zamu</translation>
    </message>
    <message id="Day End (Z report)">
        <source></source>
        <translation>Mwisho wa Siku (Z)</translation>
    </message>
    <message id="M-Pesa Match">
        <source></source>
        <translation>Linganisha M-Pesa</translation>
    </message>
    <message id="Promotions">
        <source></source>
        <translation>Ofa</translation>
    </message>
    <message id="Medicines &amp; Stock">
        <source></source>
        <translation>Dawa na Bidhaa</translation>
    </message>
    <message id="New Purchase">
        <source></source>
        <translation>Ununuzi Mpya</translation>
    </message>
    <message id="Purchase History">
        <source></source>
        <translation>Historia ya Ununuzi</translation>
    </message>
    <message id="Purchase Orders">
        <source></source>
        <translation>Oda za Ununuzi</translation>
    </message>
    <message id="Stock Card">
        <source></source>
        <translation>Kadi ya Bidhaa</translation>
    </message>
    <message id="Smart Reorder">
        <source></source>
        <translation>Kuagiza kwa Busara</translation>
    </message>
    <message id="Supplier Prices">
        <source></source>
        <translation>Bei za Wasambazaji</translation>
    </message>
    <message id="Expired &amp; Recalled">
        <source></source>
        <translation>Zilizoisha Muda na Zilizorejeshwa</translation>
    </message>
    <message id="Stock Take">
        <source></source>
        <translation>Kuhesabu Bidhaa</translation>
    </message>
    <message id="Expiry Tracker">
        <source></source>
        <translation>Ufuatiliaji wa Muda wa Kuisha</translation>
    </message>
    <message id="Reorder List">
        <source></source>
        <translation>Orodha ya Kuagiza Upya</translation>
    </message>
    <message id="Stock Runway">
        <source></source>
        <translation>Muda wa Bidhaa</translation>
    </message>
    <message id="Batch Recall">
        <source></source>
        <translation>Kurejesha Batch</translation>
    </message>
    <message id="Packs &amp; Units">
        <source></source>
        <translation>Vifurushi na Vipande</translation>
    </message>
    <message id="Price List">
        <source></source>
        <translation>Orodha ya Bei</translation>
    </message>
    <message id="Bulk Pricing">
        <source></source>
        <translation>Bei kwa Wingi</translation>
    </message>
    <message id="Margin Check">
        <source></source>
        <translation>Ukaguzi wa Faida</translation>
    </message>
    <message id="Customers &amp; Patients">
        <source></source>
        <translation>Wateja na Wagonjwa</translation>
    </message>
    <message id="Suppliers">
        <source></source>
        <translation>Wasambazaji</translation>
    </message>
    <message id="Statements">
        <source></source>
        <translation>Taarifa za Akaunti</translation>
    </message>
    <message id="Credit Control">
        <source></source>
        <translation>Udhibiti wa Mikopo</translation>
    </message>
    <message id="Loyalty Points">
        <source></source>
        <translation>Pointi za Uaminifu</translation>
    </message>
    <message id="Refill Reminders">
        <source></source>
        <translation>Vikumbusho vya Dawa</translation>
    </message>
    <message id="SMS Reminders">
        <source></source>
        <translation>Vikumbusho vya SMS</translation>
    </message>
    <message id="Controlled Drugs (DDA)">
        <source></source>
        <translation>Dawa Zinazodhibitiwa (DDA)</translation>
    </message>
    <message id="Insurance &amp; SHA">
        <source></source>
        <translation>Bima na SHA</translation>
    </message>
    <message id="Interaction Check">
        <source></source>
        <translation>Ukaguzi wa Mwingiliano</translation>
    </message>
    <message id="Dose Calculator">
        <source></source>
        <translation>Kikokotoo cha Dozi</translation>
    </message>
    <message id="Dispensing Label">
        <source></source>
        <translation>Lebo ya Utoaji</translation>
    </message>
    <message id="Dosage Labels (Kiswahili)">
        <source></source>
        <translation>Lebo za Dozi (Kiswahili)</translation>
    </message>
    <message id="Prescription Scans">
        <source></source>
        <translation>Picha za Maagizo</translation>
    </message>
    <message id="Alternatives">
        <source></source>
        <translation>Mbadala</translation>
    </message>
    <message id="Clinic &amp; Health Checks">
        <source></source>
        <translation>Kliniki na Vipimo vya Afya</translation>
    </message>
    <message id="Adverse Reactions (PPB)">
        <source></source>
        <translation>Madhara ya Dawa (PPB)</translation>
    </message>
    <message id="Fridge Log">
        <source></source>
        <translation>Joto la Friji</translation>
    </message>
    <message id="Expenses">
        <source></source>
        <translation>Matumizi</translation>
    </message>
    <message id="Other Income">
        <source></source>
        <translation>Mapato Mengine</translation>
    </message>
    <message id="Debts &amp; Payments">
        <source></source>
        <translation>Madeni na Malipo</translation>
    </message>
    <message id="KRA VAT Summary">
        <source></source>
        <translation>Muhtasari wa VAT ya KRA</translation>
    </message>
    <message id="KRA eTIMS Invoices">
        <source></source>
        <translation>Ankara za eTIMS za KRA</translation>
    </message>
    <message id="Reports Centre">
        <source></source>
        <translation>Kituo cha Ripoti</translation>
    </message>
    <message id="Insights">
        <source></source>
        <translation>Maarifa</translation>
    </message>
    <message id="Activity Log">
        <source></source>
        <translation>Kumbukumbu za Shughuli</translation>
    </message>
    <message id="Settings">
        <source></source>
        <translation>Mipangilio</translation>
    </message>
    <message id="Pharmacy Tools Guide">
        <source></source>
        <translation>Mwongozo wa Zana za Famasia</translation>
    </message>
    <message id="About Tillora">
        <source></source>
        <translation>Kuhusu Tillora</translation>
    </message>
    <message id="Choose a daily copy.">
        <source></source>
        <translation>Chagua nakala ya kila siku.</translation>
    </message>
    <message id="Tillora could not start">
        <source></source>
        <translation>Tillora haikuweza kuanza</translation>
    </message>
    <message id="Restore a daily copy or a backup file, or close the program and start it again once the cause is put right.">
        <source></source>
        <translation>Rejesha nakala ya kila siku au faili ya nakala rudufu, au funga programu na uianzishe tena chanzo kikishatatuliwa.</translation>
    </message>
    <message id="Restore a backup file">
        <source></source>
        <translation>Rejesha faili ya nakala rudufu</translation>
    </message>
    <message id="Close Tillora">
        <source></source>
        <translation>Funga Tillora</translation>
    </message>
    <message id="Restoring… Tillora restarts when it is done.">
        <source></source>
        <translation>Inarejesha… Tillora itaanza upya ikimaliza.</translation>
    </message>
    <message id="The restore did not go through: %1">
        <source></source>
        <translation>Urejeshaji haukufanikiwa: %1</translation>
    </message>
    <message id="There are no daily copies on this computer. Restore a backup file.">
        <source></source>
        <translation>Hakuna nakala za kila siku kwenye kompyuta hii. Rejesha faili ya nakala rudufu.</translation>
    </message>
    <message id="Tillora's settings on this computer were damaged and are back to their defaults: the sign-in, the language and dark mode, the backup folder, the till devices (drawer, customer display, touch mode) and the printers. Set them again in Settings. The damaged file is kept as %1.">
        <source></source>
        <translation>Mipangilio ya Tillora kwenye kompyuta hii iliharibika na imerudi kwenye chaguo-msingi: kuingia, lugha na hali ya giza, folda ya nakala rudufu, vifaa vya kaunta (droo, skrini ya mteja, hali ya kugusa) na printa. Iweke tena kwenye Mipangilio. Faili iliyoharibika imehifadhiwa kama %1.</translation>
    </message>
    <message id="Close">
        <source></source>
        <translation>Funga</translation>
    </message>
    <message id="The installer asked Tillora to close. Finish or save what is open here, then try again in the installer.">
        <source></source>
        <translation>Kisakinishi kiliomba Tillora ifungwe. Maliza au hifadhi kilicho wazi hapa, kisha ujaribu tena kwenye kisakinishi.</translation>
    </message>
    <message id="Tillora is already open on this computer with the data in &quot;%1&quot;, but it did not answer. Look for its window, or wait a moment and start Tillora again.">
        <source></source>
        <translation>Tillora tayari iko wazi kwenye kompyuta hii na data iliyoko &quot;%1&quot;, lakini haikujibu. Tafuta dirisha lake, au subiri kidogo kisha uanzishe Tillora tena.</translation>
    </message>
    <message id="Today">
        <source></source>
        <translation>Leo</translation>
    </message>
    <message id="Yesterday">
        <source></source>
        <translation>Jana</translation>
    </message>
    <message id="Last 7 days">
        <source></source>
        <translation>Siku 7 zilizopita</translation>
    </message>
    <message id="This month">
        <source></source>
        <translation>Mwezi huu</translation>
    </message>
    <message id="Last month">
        <source></source>
        <translation>Mwezi uliopita</translation>
    </message>
    <message id="Last 30 days">
        <source></source>
        <translation>Siku 30 zilizopita</translation>
    </message>
    <message id="This year">
        <source></source>
        <translation>Mwaka huu</translation>
    </message>
    <message id="Custom range…">
        <source></source>
        <translation>Kipindi maalum…</translation>
    </message>
    <message id="Choose period">
        <source></source>
        <translation>Chagua kipindi</translation>
    </message>
    <message id="Cancel">
        <source></source>
        <translation>Ghairi</translation>
    </message>
    <message id="Now click the last day">
        <source></source>
        <translation>Sasa bofya siku ya mwisho</translation>
    </message>
    <message id="Saving…">
        <source></source>
        <translation>Inahifadhi…</translation>
    </message>
    <message id="Could not save: %1">
        <source></source>
        <translation>Imeshindikana kuhifadhi: %1</translation>
    </message>
    <message id="Could not save.">
        <source></source>
        <translation>Imeshindikana kuhifadhi.</translation>
    </message>
    <message id="Could not export: the temporary folder is not writable.">
        <source></source>
        <translation>Imeshindikana kuhamisha: folda ya muda haiwezi kuandikwa.</translation>
    </message>
    <message id="Could not export: %1">
        <source></source>
        <translation>Imeshindikana kuhamisha: %1</translation>
    </message>
    <message id="Saved %1 (%2 pages)">
        <source></source>
        <translation>%1 imehifadhiwa (kurasa %2)</translation>
    </message>
    <message id="Saved %1">
        <source></source>
        <translation>%1 imehifadhiwa</translation>
    </message>
    <message id="Show in folder">
        <source></source>
        <translation>Onyesha kwenye folda</translation>
    </message>
    <message id="Saving pharmacy data to a file">
        <source></source>
        <translation>Kuhifadhi data ya famasia kwenye faili</translation>
    </message>
    <message id="Copied. Paste it into WhatsApp, email or a document.">
        <source></source>
        <translation>Imenakiliwa. Ibandike kwenye WhatsApp, barua pepe au hati.</translation>
    </message>
    <message id="double-click or Enter to open">
        <source></source>
        <translation>bofya mara mbili au bonyeza Enter kufungua</translation>
    </message>
    <message id="&quot;%1&quot; is not a number.">
        <source></source>
        <translation>&quot;%1&quot; si nambari.</translation>
    </message>
    <message id="Nothing to show yet.">
        <source></source>
        <translation>Hakuna cha kuonyesha bado.</translation>
    </message>
    <message id="No matching customer">
        <source></source>
        <translation>Hakuna mteja anayelingana</translation>
    </message>
    <message id="Search customer by name or phone">
        <source></source>
        <translation>Tafuta mteja kwa jina au simu</translation>
    </message>
    <message id="Search medicine, code or batch">
        <source></source>
        <translation>Tafuta dawa, msimbo au batch</translation>
    </message>
    <message id="Too many wrong PINs. Try again in %1 seconds.">
        <source></source>
        <translation>PIN zisizo sahihi ni nyingi mno. Jaribu tena baada ya sekunde %1.</translation>
    </message>
    <message id="Asked by %1">
        <source></source>
        <translation>Imeombwa na %1</translation>
    </message>
    <message id="Approve">
        <source></source>
        <translation>Idhinisha</translation>
    </message>
    <message id="Print">
        <source></source>
        <translation>Chapisha</translation>
    </message>
    <message id="Retry">
        <source></source>
        <translation>Jaribu tena</translation>
    </message>
    <message id="The database is damaged.">
        <source></source>
        <translation>Hifadhidata imeharibika.</translation>
    </message>
    <message id="Open Backup &amp; Restore">
        <source></source>
        <translation>Fungua Nakala Rudufu na Kurejesha</translation>
    </message>
    <message id="Dispensing">
        <source></source>
        <translation>Utoaji wa Dawa</translation>
    </message>
    <message id="Patients">
        <source></source>
        <translation>Wagonjwa</translation>
    </message>
    <message id="Interactions">
        <source></source>
        <translation>Mwingiliano wa Dawa</translation>
    </message>
    <message id="Check medicines">
        <source></source>
        <translation>Kagua dawa</translation>
    </message>
    <message id="By body weight">
        <source></source>
        <translation>Kwa uzito wa mwili</translation>
    </message>
    <message id="Days of stock left">
        <source></source>
        <translation>Siku za bidhaa zilizobaki</translation>
    </message>
    <message id="Low or no profit">
        <source></source>
        <translation>Faida ndogo au hakuna</translation>
    </message>
    <message id="Rx register">
        <source></source>
        <translation>Rejista ya maagizo</translation>
    </message>
    <message id="Controlled Drugs">
        <source></source>
        <translation>Dawa Zinazodhibitiwa</translation>
    </message>
    <message id="Controlled">
        <source></source>
        <translation>Zinazodhibitiwa</translation>
    </message>
    <message id="DDA register">
        <source></source>
        <translation>Rejista ya DDA</translation>
    </message>
    <message id="SHA and claims">
        <source></source>
        <translation>SHA na madai</translation>
    </message>
    <message id="Dose Label">
        <source></source>
        <translation>Lebo ya Dozi</translation>
    </message>
    <message id="Dispensing label">
        <source></source>
        <translation>Lebo ya utoaji</translation>
    </message>
    <message id="Same generic">
        <source></source>
        <translation>Jenetiki ile ile</translation>
    </message>
    <message id="Packs">
        <source></source>
        <translation>Vifurushi</translation>
    </message>
    <message id="Box, strip, tablet">
        <source></source>
        <translation>Boksi, ukanda, kidonge</translation>
    </message>
    <message id="Allergies, history">
        <source></source>
        <translation>Mzio, historia</translation>
    </message>
    <message id="Refills">
        <source></source>
        <translation>Kujaza Dawa</translation>
    </message>
    <message id="Chronic reminders">
        <source></source>
        <translation>Vikumbusho vya magonjwa sugu</translation>
    </message>
    <message id="Clinic">
        <source></source>
        <translation>Kliniki</translation>
    </message>
    <message id="BP, sugar, services">
        <source></source>
        <translation>Shinikizo, sukari, huduma</translation>
    </message>
    <message id="Reactions">
        <source></source>
        <translation>Madhara</translation>
    </message>
    <message id="ADR for PPB">
        <source></source>
        <translation>ADR kwa PPB</translation>
    </message>
    <message id="Loyalty">
        <source></source>
        <translation>Pointi</translation>
    </message>
    <message id="Customer points">
        <source></source>
        <translation>Pointi za wateja</translation>
    </message>
    <message id="Credit">
        <source></source>
        <translation>Mikopo</translation>
    </message>
    <message id="Limits, reminders">
        <source></source>
        <translation>Vikomo, vikumbusho</translation>
    </message>
    <message id="Count and adjust">
        <source></source>
        <translation>Hesabu na urekebishe</translation>
    </message>
    <message id="FEFO buckets">
        <source></source>
        <translation>Makundi ya FEFO</translation>
    </message>
    <message id="Orders">
        <source></source>
        <translation>Oda</translation>
    </message>
    <message id="Purchase orders">
        <source></source>
        <translation>Oda za ununuzi</translation>
    </message>
    <message id="Hold a batch">
        <source></source>
        <translation>Zuia batch</translation>
    </message>
    <message id="Cold chain">
        <source></source>
        <translation>Mnyororo wa baridi</translation>
    </message>
    <message id="Excel in and out">
        <source></source>
        <translation>Excel kuingiza na kutoa</translation>
    </message>
    <message id="Markup on cost">
        <source></source>
        <translation>Nyongeza juu ya gharama</translation>
    </message>
    <message id="Shift">
        <source></source>
        <translation>Zamu</translation>
    </message>
    <message id="Handover">
        <source></source>
        <translation>Makabidhiano</translation>
    </message>
    <message id="Day End">
        <source></source>
        <translation>Mwisho wa Siku</translation>
    </message>
    <message id="Z report">
        <source></source>
        <translation>Ripoti ya Z</translation>
    </message>
    <message id="Paste messages">
        <source></source>
        <translation>Bandika ujumbe</translation>
    </message>
    <message id="Price quotes">
        <source></source>
        <translation>Nukuu za bei</translation>
    </message>
    <message id="Customer, supplier">
        <source></source>
        <translation>Mteja, msambazaji</translation>
    </message>
    <message id="KRA VAT">
        <source></source>
        <translation>VAT ya KRA</translation>
    </message>
    <message id="Monthly summary">
        <source></source>
        <translation>Muhtasari wa mwezi</translation>
    </message>
    <message id="Profit, dead stock">
        <source></source>
        <translation>Faida, bidhaa zisizouzika</translation>
    </message>
    <message id="Who did what">
        <source></source>
        <translation>Nani alifanya nini</translation>
    </message>
    <message id="Backup">
        <source></source>
        <translation>Nakala Rudufu</translation>
    </message>
    <message id="Save and restore">
        <source></source>
        <translation>Hifadhi na urejeshe</translation>
    </message>
    <message id="PPB and KRA">
        <source></source>
        <translation>PPB na KRA</translation>
    </message>
    <message id="How to use">
        <source></source>
        <translation>Jinsi ya kutumia</translation>
    </message>
    <message id="Patient Records">
        <source></source>
        <translation>Kumbukumbu za Wagonjwa</translation>
    </message>
    <message id="Receive Order">
        <source></source>
        <translation>Pokea Oda</translation>
    </message>
    <message id="Continue">
        <source></source>
        <translation>Endelea</translation>
    </message>
    <message id="items">
        <source></source>
        <translation>bidhaa</translation>
    </message>
    <message id="units">
        <source></source>
        <translation>vipande</translation>
    </message>
    <message id="days">
        <source></source>
        <translation>siku</translation>
    </message>
    <message id="points">
        <source></source>
        <translation>pointi</translation>
    </message>
    <message id="Allergies, separated by commas">
        <source></source>
        <translation>Mzio, zikitenganishwa kwa koma</translation>
    </message>
    <message id="Expenses paid">
        <source></source>
        <translation>Matumizi yaliyolipwa</translation>
    </message>
    <message id="Payment mix">
        <source></source>
        <translation>Mchanganyiko wa malipo</translation>
    </message>
    <message id="No batches on hold">
        <source></source>
        <translation>Hakuna batch zilizozuiwa</translation>
    </message>
    <message id="A batch on hold disappears from the till until you release it.">
        <source></source>
        <translation>Batch iliyozuiwa haionekani kwenye kaunta hadi uiachilie.</translation>
    </message>
    <message id="Save the same phone number as the customer, and allergies will be checked at the till.">
        <source></source>
        <translation>Hifadhi nambari ya simu ile ile ya mteja, na mzio utakaguliwa kwenye kaunta.</translation>
    </message>
    <message id="%1 receipts">
        <source></source>
        <translation>risiti %1</translation>
    </message>
    <message id="%1 sold">
        <source></source>
        <translation>zimeuzwa %1</translation>
    </message>
    <message id="Reorder at %1">
        <source></source>
        <translation>Agiza upya zikifika %1</translation>
    </message>
    <message id="Sending…">
        <source></source>
        <translation>Inatuma…</translation>
    </message>
    <message id="Queued">
        <source></source>
        <translation>Zinazosubiri</translation>
    </message>
    <message id="Tries">
        <source></source>
        <translation>Majaribio</translation>
    </message>
    <message id="Signature">
        <source></source>
        <translation>Sahihi</translation>
    </message>
    <message id="Qty %1 · Expiry %2">
        <source></source>
        <translation>Idadi %1 · Kuisha muda %2</translation>
    </message>
    <message id="Total %1">
        <source></source>
        <translation>Jumla %1</translation>
    </message>
    <message id="Profit: %1">
        <source></source>
        <translation>Faida: %1</translation>
    </message>
    <message id="Message ({name}, {medicine}, {date}, {amount}, {pharmacy}, {phone} are filled in)">
        <source></source>
        <translation>Ujumbe ({name}, {medicine}, {date}, {amount}, {pharmacy}, {phone} hujazwa)</translation>
    </message>
    <message id="Nobody to remind right now.">
        <source></source>
        <translation>Hakuna wa kukumbushwa kwa sasa.</translation>
    </message>
    <message id="Message">
        <source></source>
        <translation>Ujumbe</translation>
    </message>
    <message id="To">
        <source></source>
        <translation>Kwa</translation>
    </message>
    <message id="Send (%1)">
        <source></source>
        <translation>Tuma (%1)</translation>
    </message>
    <message id="tablets">
        <source></source>
        <translation>vidonge</translation>
    </message>
    <message id="The fastest way to price your whole shelf:">
        <source></source>
        <translation>Njia ya haraka zaidi ya kuweka bei kwa rafu yako yote:</translation>
    </message>
    <message id="1. Tap Export and open the file in Excel or Google Sheets.">
        <source></source>
        <translation>1. Bonyeza Hamisha na ufungue faili kwenye Excel au Google Sheets.</translation>
    </message>
    <message id="2. Fill in Purchase Price, Sale Price, Batch No and Expire Date. Keep the column order.">
        <source></source>
        <translation>2. Jaza Purchase Price, Sale Price, Batch No na Expire Date. Usibadilishe mpangilio wa safu.</translation>
    </message>
    <message id="3. Tap Import and choose the file. Matching medicines are updated, new ones are added.">
        <source></source>
        <translation>3. Bonyeza Leta na uchague faili. Dawa zinazolingana husasishwa, mpya huongezwa.</translation>
    </message>
    <message id="You can also type a price at the till. It is remembered after the first sale.">
        <source></source>
        <translation>Unaweza pia kuandika bei kwenye kaunta. Hukumbukwa baada ya mauzo ya kwanza.</translation>
    </message>
    <message id="KRA receipt no.">
        <source></source>
        <translation>Nambari ya risiti ya KRA</translation>
    </message>
    <message id="Last error">
        <source></source>
        <translation>Hitilafu ya mwisho</translation>
    </message>
    <message id="No sales queued yet.">
        <source></source>
        <translation>Bado hakuna mauzo yanayosubiri kutumwa.</translation>
    </message>
    <message id="Send now">
        <source></source>
        <translation>Tuma sasa</translation>
    </message>
    <message id="eTIMS is off or not initialised. Set it up in Online Services.">
        <source></source>
        <translation>eTIMS imezimwa au haijaanzishwa. Iweke kwenye Huduma za Mtandaoni.</translation>
    </message>
    <message id="Customers owing">
        <source></source>
        <translation>Wateja wanaodaiwa</translation>
    </message>
    <message id="Enter your Africa's Talking username and API key in Settings > Online Services.">
        <source></source>
        <translation>Weka jina la mtumiaji na ufunguo wa API wa Africa&apos;s Talking kwenye Mipangilio &gt; Huduma za Mtandaoni.</translation>
    </message>
    <message id="No messages sent yet.">
        <source></source>
        <translation>Bado hakuna ujumbe uliotumwa.</translation>
    </message>
    <message id="Refill and payment reminders by SMS through Africa's Talking.">
        <source></source>
        <translation>Vikumbusho vya kujaza dawa na malipo kwa SMS kupitia Africa&apos;s Talking.</translation>
    </message>
    <message id="SMS is not set up yet">
        <source></source>
        <translation>SMS bado haijawekwa</translation>
    </message>
    <message id="Paid out">
        <source></source>
        <translation>Imetolewa</translation>
    </message>
    <message id="Send %1 SMS?">
        <source></source>
        <translation>Tuma SMS %1?</translation>
    </message>
    <message id="Example: %1">
        <source></source>
        <translation>Mfano: %1</translation>
    </message>
    <message id="Send">
        <source></source>
        <translation>Tuma</translation>
    </message>
    <message id="%1 Sending stopped: %2">
        <source></source>
        <translation>%1 Kutuma kumesimamishwa: %2</translation>
    </message>
    <message id="Wholesale prices">
        <source></source>
        <translation>Bei za jumla</translation>
    </message>
    <message id="Dealer prices">
        <source></source>
        <translation>Bei za wakala</translation>
    </message>
    <message id="Return to supplier · %1">
        <source></source>
        <translation>Rudisha kwa msambazaji · %1</translation>
    </message>
    <message id="sale">
        <source></source>
        <translation>mauzo</translation>
    </message>
    <message id="shift">
        <source></source>
        <translation>zamu</translation>
    </message>
    <message id="day end">
        <source></source>
        <translation>kufunga siku</translation>
    </message>
    <message id="The two new passwords are different.">
        <source></source>
        <translation>Manenosiri mawili mapya hayalingani.</translation>
    </message>
    <message id="customer">
        <source></source>
        <translation>mteja</translation>
    </message>
    <message id="customers">
        <source></source>
        <translation>wateja</translation>
    </message>
    <message id="supplier">
        <source></source>
        <translation>msambazaji</translation>
    </message>
    <message id="suppliers">
        <source></source>
        <translation>wasambazaji</translation>
    </message>
    <message id="account">
        <source></source>
        <translation>akaunti</translation>
    </message>
    <message id="accounts">
        <source></source>
        <translation>akaunti</translation>
    </message>
    <message id="row">
        <source></source>
        <translation>safu</translation>
    </message>
    <message id="rows">
        <source></source>
        <translation>safu</translation>
    </message>
    <message id="item">
        <source></source>
        <translation>bidhaa</translation>
    </message>
    <message id="medicine">
        <source></source>
        <translation>dawa</translation>
    </message>
    <message id="medicines">
        <source></source>
        <translation>dawa</translation>
    </message>
    <message id="product">
        <source></source>
        <translation>bidhaa</translation>
    </message>
    <message id="products">
        <source></source>
        <translation>bidhaa</translation>
    </message>
    <message id="batch">
        <source></source>
        <translation>batch</translation>
    </message>
    <message id="batches">
        <source></source>
        <translation>batch</translation>
    </message>
    <message id="day">
        <source></source>
        <translation>siku</translation>
    </message>
    <message id="sales">
        <source></source>
        <translation>mauzo</translation>
    </message>
    <message id="unit">
        <source></source>
        <translation>kipande</translation>
    </message>
    <message id="tablet">
        <source></source>
        <translation>kidonge</translation>
    </message>
    <message id="patient">
        <source></source>
        <translation>mgonjwa</translation>
    </message>
    <message id="patients">
        <source></source>
        <translation>wagonjwa</translation>
    </message>
    <message id="copy">
        <source></source>
        <translation>nakala</translation>
    </message>
    <message id="copies">
        <source></source>
        <translation>nakala</translation>
    </message>
    <message id="user">
        <source></source>
        <translation>mtumiaji</translation>
    </message>
    <message id="users">
        <source></source>
        <translation>watumiaji</translation>
    </message>
    <message id="message">
        <source></source>
        <translation>ujumbe</translation>
    </message>
    <message id="messages">
        <source></source>
        <translation>jumbe</translation>
    </message>
    <message id="point">
        <source></source>
        <translation>pointi</translation>
    </message>
    <message id="invoice">
        <source></source>
        <translation>ankara</translation>
    </message>
    <message id="invoices">
        <source></source>
        <translation>ankara</translation>
    </message>
    <message id="receipt">
        <source></source>
        <translation>risiti</translation>
    </message>
    <message id="receipts">
        <source></source>
        <translation>risiti</translation>
    </message>
    <message id="order">
        <source></source>
        <translation>oda</translation>
    </message>
    <message id="orders">
        <source></source>
        <translation>oda</translation>
    </message>
    <message id="alert">
        <source></source>
        <translation>tahadhari</translation>
    </message>
    <message id="alerts">
        <source></source>
        <translation>tahadhari</translation>
    </message>
    <message id="line">
        <source></source>
        <translation>mstari</translation>
    </message>
    <message id="lines">
        <source></source>
        <translation>mistari</translation>
    </message>
    <message id="entry">
        <source></source>
        <translation>ingizo</translation>
    </message>
    <message id="entries">
        <source></source>
        <translation>maingizo</translation>
    </message>
    <message id="payment">
        <source></source>
        <translation>malipo</translation>
    </message>
    <message id="payments">
        <source></source>
        <translation>malipo</translation>
    </message>
    <message id="prescription">
        <source></source>
        <translation>agizo</translation>
    </message>
    <message id="prescriptions">
        <source></source>
        <translation>maagizo</translation>
    </message>
    <message id="reminder">
        <source></source>
        <translation>kikumbusho</translation>
    </message>
    <message id="reminders">
        <source></source>
        <translation>vikumbusho</translation>
    </message>
    <message id="The last backup is dated after today">
        <source></source>
        <translation>Nakala rudufu ya mwisho ina tarehe iliyo baada ya leo</translation>
    </message>
    <message id="Last backup %1: the computer's clock was or is wrong. Set it right and make a backup now.">
        <source></source>
        <translation>Nakala rudufu ya mwisho %1: saa ya kompyuta ilikuwa au ina makosa. Irekebishe na uhifadhi nakala sasa.</translation>
    </message>
    <message id="WhatsApp could not be opened on this computer.">
        <source></source>
        <translation>WhatsApp haikuweza kufunguliwa kwenye kompyuta hii.</translation>
    </message>
    <message id="SMS could not be opened on this computer.">
        <source></source>
        <translation>SMS haikuweza kufunguliwa kwenye kompyuta hii.</translation>
    </message>
    <message id="Medicine">
        <source></source>
        <translation>Dawa</translation>
    </message>
    <message id="Qty">
        <source></source>
        <translation>Idadi</translation>
    </message>
    <message id="Price">
        <source></source>
        <translation>Bei</translation>
    </message>
    <message id="Amount">
        <source></source>
        <translation>Kiasi</translation>
    </message>
    <message id="Discount">
        <source></source>
        <translation>Punguzo</translation>
    </message>
    <message id="Change">
        <source></source>
        <translation>Chenji</translation>
    </message>
    <message id="Type a screen (e.g. &quot;expiry&quot;) or a medicine name">
        <source></source>
        <translation>Andika skrini (mfano &quot;expiry&quot;) au jina la dawa</translation>
    </message>
    <message id="No price">
        <source></source>
        <translation>Hakuna bei</translation>
    </message>
    <message id="Password">
        <source></source>
        <translation>Nenosiri</translation>
    </message>
    <message id="Account email">
        <source></source>
        <translation>Barua pepe ya akaunti</translation>
    </message>
    <message id="New password (at least 6 characters)">
        <source></source>
        <translation>Nenosiri jipya (angalau herufi 6)</translation>
    </message>
    <message id="Phone number">
        <source></source>
        <translation>Nambari ya simu</translation>
    </message>
    <message id="Cash in the drawer today (KSh)">
        <source></source>
        <translation>Pesa taslimu kwenye droo leo (KSh)</translation>
    </message>
    <message id="Your account does not have access to %1. Ask the owner.">
        <source></source>
        <translation>Akaunti yako haina ruhusa ya kufungua %1. Muulize mmiliki.</translation>
    </message>
    <message id="%1 could not be opened.">
        <source></source>
        <translation>%1 haikuweza kufunguliwa.</translation>
    </message>
    <message id="Close the program?">
        <source></source>
        <translation>Funga programu?</translation>
    </message>
    <message id="What you typed on these screens has not been saved and will be lost: %1.">
        <source></source>
        <translation>Ulichoandika kwenye skrini hizi hakijahifadhiwa na kitapotea: %1.</translation>
    </message>
    <message id="Close anyway">
        <source></source>
        <translation>Funga hata hivyo</translation>
    </message>
    <message id="Close this tab?">
        <source></source>
        <translation>Funga kichupo hiki?</translation>
    </message>
    <message id="What you typed on this screen has not been saved and will be lost.">
        <source></source>
        <translation>Ulichoandika kwenye skrini hii hakijahifadhiwa na kitapotea.</translation>
    </message>
    <message id="Close tab">
        <source></source>
        <translation>Funga kichupo</translation>
    </message>
    <message id="F2 Sale   F3 Medicines   F4 Customers   F6 Purchase   F7 Sales   F9 Reports   Ctrl+K Find   Ctrl+L Lock">
        <source></source>
        <translation>F2 Uza   F3 Dawa   F4 Wateja   F6 Nunua   F7 Mauzo   F9 Ripoti   Ctrl+K Tafuta   Ctrl+L Funga</translation>
    </message>
    <message id="Offline · all data stays on this computer">
        <source></source>
        <translation>Bila mtandao · data yote hubaki kwenye kompyuta hii</translation>
    </message>
    <message id="Current password">
        <source></source>
        <translation>Nenosiri la sasa</translation>
    </message>
    <message id="Type the new password again">
        <source></source>
        <translation>Andika nenosiri jipya tena</translation>
    </message>
    <message id="Your language could not be kept: %1">
        <source></source>
        <translation>Lugha yako haikuweza kuhifadhiwa: %1</translation>
    </message>
    <message id="Change password">
        <source></source>
        <translation>Badilisha nenosiri</translation>
    </message>
    <message id="The new password must be at least 6 characters.">
        <source></source>
        <translation>Nenosiri jipya lazima liwe na angalau herufi 6.</translation>
    </message>
    <message id="Password changed.">
        <source></source>
        <translation>Nenosiri limebadilishwa.</translation>
    </message>
    <message id="Sign out?">
        <source></source>
        <translation>Ungependa kutoka?</translation>
    </message>
    <message id="Open sales tabs will be closed.">
        <source></source>
        <translation>Vichupo vya mauzo vilivyo wazi vitafungwa.</translation>
    </message>
    <message id="Sign out">
        <source></source>
        <translation>Toka</translation>
    </message>
    <message id="Offline">
        <source></source>
        <translation>Bila mtandao</translation>
    </message>
    <message id="Find a screen or medicine…">
        <source></source>
        <translation>Tafuta skrini au dawa…</translation>
    </message>
    <message id="New sale  F2">
        <source></source>
        <translation>Mauzo mapya  F2</translation>
    </message>
    <message id="Filter menu">
        <source></source>
        <translation>Chuja menyu</translation>
    </message>
    <message id="Pinned">
        <source></source>
        <translation>Zilizobandikwa</translation>
    </message>
    <message id="Tip: right-click a screen to pin it to the top.">
        <source></source>
        <translation>Kidokezo: bofya kulia skrini ili kuibandika juu.</translation>
    </message>
    <message id="Scroll the tabs left">
        <source></source>
        <translation>Sogeza vichupo kushoto</translation>
    </message>
    <message id="Scroll the tabs right">
        <source></source>
        <translation>Sogeza vichupo kulia</translation>
    </message>
    <message id="Open tabs">
        <source></source>
        <translation>Vichupo vilivyo wazi</translation>
    </message>
    <message id="Your name">
        <source></source>
        <translation>Jina lako</translation>
    </message>
    <message id="Email">
        <source></source>
        <translation>Barua pepe</translation>
    </message>
    <message id="That PIN is not right, or no manager PIN is set.">
        <source></source>
        <translation>PIN hiyo si sahihi, au hakuna PIN ya meneja iliyowekwa.</translation>
    </message>
    <message id="The manager PINs were set on another computer or before a restore and cannot be checked here. Ask the owner to set them again.">
        <source></source>
        <translation>PIN za meneja ziliwekwa kwenye kompyuta nyingine au kabla ya kurejesha nakala, na haziwezi kukaguliwa hapa. Mwombe mmiliki aziweke upya.</translation>
    </message>
    <message id="Manager approval needed">
        <source></source>
        <translation>Idhini ya meneja inahitajika</translation>
    </message>
    <message id="%1 is not allowed for your account.">
        <source></source>
        <translation>Hili haliruhusiwi kwa akaunti yako: %1.</translation>
    </message>
    <message id="Manager PIN">
        <source></source>
        <translation>PIN ya meneja</translation>
    </message>
    <message id="Owner">
        <source></source>
        <translation>Mmiliki</translation>
    </message>
    <message id="Give discounts (up to their limit)">
        <source></source>
        <translation>Kutoa punguzo (hadi kikomo chake)</translation>
    </message>
    <message id="Change selling prices at the till or on batches">
        <source></source>
        <translation>Kubadilisha bei za kuuza kwenye kaunta au kwenye batch</translation>
    </message>
    <message id="Switch the till to wholesale or dealer prices">
        <source></source>
        <translation>Kubadilisha kaunta kwenda bei za jumla au za wakala</translation>
    </message>
    <message id="Sell on credit (unpaid balance)">
        <source></source>
        <translation>Kuuza kwa mkopo (salio lisilolipwa)</translation>
    </message>
    <message id="Take customer returns and refunds">
        <source></source>
        <translation>Kupokea marejesho ya wateja na kurudisha pesa</translation>
    </message>
    <message id="Delete or void a sale">
        <source></source>
        <translation>Kufuta au kubatilisha mauzo</translation>
    </message>
    <message id="See cost prices, profit and margins">
        <source></source>
        <translation>Kuona bei za kununua, faida na asilimia ya faida</translation>
    </message>
    <message id="Receive stock and record purchases">
        <source></source>
        <translation>Kupokea bidhaa na kurekodi manunuzi</translation>
    </message>
    <message id="Add and edit medicines">
        <source></source>
        <translation>Kuongeza na kuhariri dawa</translation>
    </message>
    <message id="Stock take, write-offs and supplier returns">
        <source></source>
        <translation>Kuhesabu bidhaa, kufuta kwenye hesabu na kurudisha kwa wasambazaji</translation>
    </message>
    <message id="Delete medicines, customers, purchases and expenses">
        <source></source>
        <translation>Kufuta dawa, wateja, manunuzi na matumizi</translation>
    </message>
    <message id="Add and edit customers and credit limits">
        <source></source>
        <translation>Kuongeza na kuhariri wateja na vikomo vya mkopo</translation>
    </message>
    <message id="Export lists to Excel">
        <source></source>
        <translation>Kuhamisha orodha kwenda Excel</translation>
    </message>
    <message id="Open the cash drawer without a sale">
        <source></source>
        <translation>Kufungua droo ya pesa bila mauzo</translation>
    </message>
    <message id="Run shift handover and day end">
        <source></source>
        <translation>Kufanya makabidhiano ya zamu na mwisho wa siku</translation>
    </message>
    <message id="Send SMS reminders">
        <source></source>
        <translation>Kutuma vikumbusho kwa SMS</translation>
    </message>
    <message id="Approve other staff with a manager PIN">
        <source></source>
        <translation>Kuidhinisha wafanyakazi wengine kwa PIN ya meneja</translation>
    </message>
    <message id="Staff">
        <source></source>
        <translation>Mfanyakazi</translation>
    </message>
    <message id="Search">
        <source></source>
        <translation>Tafuta</translation>
    </message>
    <message id="Nothing recorded yet">
        <source></source>
        <translation>Hakuna kilichorekodiwa bado</translation>
    </message>
    <message id="Limit">
        <source></source>
        <translation>Kikomo</translation>
    </message>
    <message id="No limit">
        <source></source>
        <translation>Hakuna kikomo</translation>
    </message>
    <message id="Owes">
        <source></source>
        <translation>Anadaiwa</translation>
    </message>
    <message id="Enter amounts above zero.">
        <source></source>
        <translation>Weka kiasi kilicho juu ya sifuri.</translation>
    </message>
    <message id="Customers owe you">
        <source></source>
        <translation>Madeni ya wateja kwako</translation>
    </message>
    <message id="The first %1 customers are listed; search to find others.">
        <source></source>
        <translation>Wateja %1 wa kwanza wameorodheshwa; tafuta ili kupata wengine.</translation>
    </message>
    <message id="Credit limit">
        <source></source>
        <translation>Kikomo cha mkopo</translation>
    </message>
    <message id="WhatsApp could not be opened.">
        <source></source>
        <translation>WhatsApp haikuweza kufunguliwa.</translation>
    </message>
    <message id="The messages app could not be opened.">
        <source></source>
        <translation>Programu ya ujumbe haikuweza kufunguliwa.</translation>
    </message>
    <message id="Supplier">
        <source></source>
        <translation>Msambazaji</translation>
    </message>
    <message id="Active">
        <source></source>
        <translation>Inaendelea</translation>
    </message>
    <message id="Good morning">
        <source></source>
        <translation>Habari za asubuhi</translation>
    </message>
    <message id="Good afternoon">
        <source></source>
        <translation>Habari za mchana</translation>
    </message>
    <message id="Good evening">
        <source></source>
        <translation>Habari za jioni</translation>
    </message>
    <message id="%1 today, %2">
        <source></source>
        <translation>%1 leo, %2</translation>
    </message>
    <message id="No backup yet on this computer">
        <source></source>
        <translation>Bado hakuna nakala rudufu kwenye kompyuta hii</translation>
    </message>
    <message id="Last backup dated %1, after today: check the computer's clock and make a backup">
        <source></source>
        <translation>Nakala rudufu ya mwisho ina tarehe %1, baada ya leo: kagua saa ya kompyuta na uhifadhi nakala</translation>
    </message>
    <message id="Today's sales">
        <source></source>
        <translation>Mauzo ya leo</translation>
    </message>
    <message id="Cash · M-Pesa today">
        <source></source>
        <translation>Pesa taslimu · M-Pesa leo</translation>
    </message>
    <message id="Today's profit">
        <source></source>
        <translation>Faida ya leo</translation>
    </message>
    <message id="This month %1">
        <source></source>
        <translation>Mwezi huu %1</translation>
    </message>
    <message id="Customers owe">
        <source></source>
        <translation>Wateja wanadaiwa</translation>
    </message>
    <message id="We owe suppliers %1">
        <source></source>
        <translation>Tunadaiwa na wasambazaji %1</translation>
    </message>
    <message id="Sales this month">
        <source></source>
        <translation>Mauzo ya mwezi huu</translation>
    </message>
    <message id="Expenses this month">
        <source></source>
        <translation>Matumizi ya mwezi huu</translation>
    </message>
    <message id="Stock value (cost)">
        <source></source>
        <translation>Thamani ya bidhaa (gharama)</translation>
    </message>
    <message id="Low stock">
        <source></source>
        <translation>Bidhaa zilizopungua</translation>
    </message>
    <message id="Expired batches in stock">
        <source></source>
        <translation>Batch zilizoisha muda zilizopo</translation>
    </message>
    <message id="Remove them from the shelf">
        <source></source>
        <translation>Ziondoe kwenye rafu</translation>
    </message>
    <message id="New sale">
        <source></source>
        <translation>Mauzo mapya</translation>
    </message>
    <message id="Reorder">
        <source></source>
        <translation>Agiza upya</translation>
    </message>
    <message id="New medicine">
        <source></source>
        <translation>Dawa mpya</translation>
    </message>
    <message id="Tillora backs up automatically every day and when you close it. Choose a USB drive or a OneDrive or Google Drive folder in Backup.">
        <source></source>
        <translation>Tillora huhifadhi nakala yenyewe kila siku na unapoifunga. Chagua diski ya USB au folda ya OneDrive au Google Drive kwenye Nakala Rudufu.</translation>
    </message>
    <message id="Set up backup">
        <source></source>
        <translation>Weka nakala rudufu</translation>
    </message>
    <message id="Sales">
        <source></source>
        <translation>Mauzo</translation>
    </message>
    <message id="Profit">
        <source></source>
        <translation>Faida</translation>
    </message>
    <message id="Sales, last 30 days">
        <source></source>
        <translation>Mauzo, siku 30 zilizopita</translation>
    </message>
    <message id="Best sellers this month">
        <source></source>
        <translation>Zinazouzwa zaidi mwezi huu</translation>
    </message>
    <message id="Batch %1 · %2 left">
        <source></source>
        <translation>Batch %1 · zimebaki %2</translation>
    </message>
    <message id="Expiring in 90 days">
        <source></source>
        <translation>Zinaisha muda ndani ya siku 90</translation>
    </message>
    <message id="Refills due">
        <source></source>
        <translation>Dawa za kujaza zinazostahili</translation>
    </message>
    <message id="Walk-in">
        <source></source>
        <translation>Mteja wa kupita</translation>
    </message>
    <message id="Recent sales">
        <source></source>
        <translation>Mauzo ya karibuni</translation>
    </message>
    <message id="Checking the database">
        <source></source>
        <translation>Inakagua hifadhidata</translation>
    </message>
    <message id="Building the day sums">
        <source></source>
        <translation>Inajenga jumla za kila siku</translation>
    </message>
    <message id="Nothing here. Good!">
        <source></source>
        <translation>Hakuna kitu hapa. Vizuri!</translation>
    </message>
    <message id="Enter the cash you counted in the drawer.">
        <source></source>
        <translation>Weka pesa taslimu ulizohesabu kwenye droo.</translation>
    </message>
    <message id="Cash sales">
        <source></source>
        <translation>Mauzo ya pesa taslimu</translation>
    </message>
    <message id="M-Pesa sales">
        <source></source>
        <translation>Mauzo ya M-Pesa</translation>
    </message>
    <message id="Other payments">
        <source></source>
        <translation>Malipo mengine</translation>
    </message>
    <message id="Sold on credit">
        <source></source>
        <translation>Imeuzwa kwa mkopo</translation>
    </message>
    <message id="Debts collected">
        <source></source>
        <translation>Madeni yaliyokusanywa</translation>
    </message>
    <message id="Other income">
        <source></source>
        <translation>Mapato mengine</translation>
    </message>
    <message id="Cash refunds">
        <source></source>
        <translation>Marejesho ya pesa taslimu</translation>
    </message>
    <message id="Gross profit">
        <source></source>
        <translation>Faida ghafi</translation>
    </message>
    <message id="Opening float">
        <source></source>
        <translation>Pesa ya kuanzia</translation>
    </message>
    <message id="Cash counted">
        <source></source>
        <translation>Pesa taslimu zilizohesabiwa</translation>
    </message>
    <message id="Notes">
        <source></source>
        <translation>Maelezo</translation>
    </message>
    <message id="Day End (Z Report)">
        <source></source>
        <translation>Mwisho wa Siku (Z)</translation>
    </message>
    <message id="%1 today">
        <source></source>
        <translation>%1 leo</translation>
    </message>
    <message id="M-Pesa to confirm">
        <source></source>
        <translation>M-Pesa ya kuthibitisha</translation>
    </message>
    <message id="Close the day">
        <source></source>
        <translation>Funga siku</translation>
    </message>
    <message id="Other">
        <source></source>
        <translation>Nyingine</translation>
    </message>
    <message id="Expected cash in drawer">
        <source></source>
        <translation>Pesa taslimu inayotarajiwa kwenye droo</translation>
    </message>
    <message id="Over">
        <source></source>
        <translation>Ziada</translation>
    </message>
    <message id="Short">
        <source></source>
        <translation>Pungufu</translation>
    </message>
    <message id="Past closings">
        <source></source>
        <translation>Kufunga kwa siku zilizopita</translation>
    </message>
    <message id="Replace the closing of %1?">
        <source></source>
        <translation>Badilisha ufungaji wa %1?</translation>
    </message>
    <message id="This day was closed already. The new closing replaces it; the activity log keeps a note of the one replaced.">
        <source></source>
        <translation>Siku hii ilishafungwa. Ufungaji mpya utachukua nafasi yake; kumbukumbu za shughuli zitahifadhi maelezo ya ule uliobadilishwa.</translation>
    </message>
    <message id="Replace">
        <source></source>
        <translation>Badilisha</translation>
    </message>
    <message id="Day closed for %1.">
        <source></source>
        <translation>Siku ya %1 imefungwa.</translation>
    </message>
    <message id="Date">
        <source></source>
        <translation>Tarehe</translation>
    </message>
    <message id="Total">
        <source></source>
        <translation>Jumla</translation>
    </message>
    <message id="Still owed">
        <source></source>
        <translation>Deni lililobaki</translation>
    </message>
    <message id="Customers owe us">
        <source></source>
        <translation>Wateja wanadaiwa</translation>
    </message>
    <message id="We owe suppliers">
        <source></source>
        <translation>Tunadaiwa na wasambazaji</translation>
    </message>
    <message id="0–30 days">
        <source></source>
        <translation>Siku 0–30</translation>
    </message>
    <message id="Over 90">
        <source></source>
        <translation>Zaidi ya 90</translation>
    </message>
    <message id="Opening">
        <source></source>
        <translation>Mwanzo</translation>
    </message>
    <message id="What customers owe the pharmacy">
        <source></source>
        <translation>Kile wateja wanachodaiwa na famasia</translation>
    </message>
    <message id="31–90 days">
        <source></source>
        <translation>Siku 31–90</translation>
    </message>
    <message id="Over 90 days">
        <source></source>
        <translation>Zaidi ya siku 90</translation>
    </message>
    <message id="Record income">
        <source></source>
        <translation>Rekodi mapato</translation>
    </message>
    <message id="Record expense">
        <source></source>
        <translation>Rekodi matumizi</translation>
    </message>
    <message id="Received for">
        <source></source>
        <translation>Imepokelewa kwa ajili ya</translation>
    </message>
    <message id="Paid for">
        <source></source>
        <translation>Imelipiwa</translation>
    </message>
    <message id="Amount (KSh)">
        <source></source>
        <translation>Kiasi (KSh)</translation>
    </message>
    <message id="Category">
        <source></source>
        <translation>Kundi</translation>
    </message>
    <message id="Paid by">
        <source></source>
        <translation>Imelipwa kwa</translation>
    </message>
    <message id="Reference (receipt or M-Pesa code)">
        <source></source>
        <translation>Kumbukumbu (risiti au msimbo wa M-Pesa)</translation>
    </message>
    <message id="Note">
        <source></source>
        <translation>Maelezo</translation>
    </message>
    <message id="New category">
        <source></source>
        <translation>Aina mpya</translation>
    </message>
    <message id="Category name">
        <source></source>
        <translation>Jina la aina</translation>
    </message>
    <message id="Nothing recorded in this period.">
        <source></source>
        <translation>Hakuna kilichorekodiwa katika kipindi hiki.</translation>
    </message>
    <message id="Reference">
        <source></source>
        <translation>Kumbukumbu</translation>
    </message>
    <message id="By">
        <source></source>
        <translation>Mtumiaji</translation>
    </message>
    <message id="By category">
        <source></source>
        <translation>Kwa kundi</translation>
    </message>
    <message id="Nothing yet.">
        <source></source>
        <translation>Bado hakuna kitu.</translation>
    </message>
    <message id="Delete latest">
        <source></source>
        <translation>Futa la mwisho</translation>
    </message>
    <message id="Double-click a row to edit it.">
        <source></source>
        <translation>Bofya safu mara mbili kuihariri.</translation>
    </message>
    <message id="expense or income">
        <source></source>
        <translation>matumizi au mapato</translation>
    </message>
    <message id="Delete the latest entry?">
        <source></source>
        <translation>Futa ingizo la mwisho?</translation>
    </message>
    <message id="Delete">
        <source></source>
        <translation>Futa</translation>
    </message>
    <message id="Patient details">
        <source></source>
        <translation>Maelezo ya mgonjwa</translation>
    </message>
    <message id="Allergies">
        <source></source>
        <translation>Mzio</translation>
    </message>
    <message id="Medical history">
        <source></source>
        <translation>Historia ya matibabu</translation>
    </message>
    <message id="Share">
        <source></source>
        <translation>Shiriki</translation>
    </message>
    <message id="Business Insights">
        <source></source>
        <translation>Maarifa ya Biashara</translation>
    </message>
    <message id="The insights could not be read: %1">
        <source></source>
        <translation>Maarifa hayakuweza kusomwa: %1</translation>
    </message>
    <message id="Margin">
        <source></source>
        <translation>Asilimia ya faida</translation>
    </message>
    <message id="Average sale">
        <source></source>
        <translation>Wastani wa mauzo</translation>
    </message>
    <message id="Stock at cost">
        <source></source>
        <translation>Bidhaa kwa bei ya kununua</translation>
    </message>
    <message id="Stock at selling price">
        <source></source>
        <translation>Bidhaa kwa bei ya kuuza</translation>
    </message>
    <message id="Expiring within 90 days">
        <source></source>
        <translation>Zinaisha muda ndani ya siku 90</translation>
    </message>
    <message id="ABC analysis">
        <source></source>
        <translation>Uchambuzi wa ABC</translation>
    </message>
    <message id="A items bring the first 80% of sales. Never run out of them.">
        <source></source>
        <translation>Bidhaa za A huleta asilimia 80 ya mauzo. Zisikwishe kamwe.</translation>
    </message>
    <message id="Most profitable">
        <source></source>
        <translation>Zenye faida zaidi</translation>
    </message>
    <message id="Dead stock (no sales in this period)">
        <source></source>
        <translation>Bidhaa zisizouzika (hakuna mauzo kipindi hiki)</translation>
    </message>
    <message id="Sales by staff">
        <source></source>
        <translation>Mauzo kwa mfanyakazi</translation>
    </message>
    <message id="Busiest hours">
        <source></source>
        <translation>Saa zenye shughuli nyingi</translation>
    </message>
    <message id="Reward customers with points">
        <source></source>
        <translation>Wazawadi wateja kwa pointi</translation>
    </message>
    <message id="Shillings paid for one point">
        <source></source>
        <translation>Shilingi zinazolipwa kwa pointi moja</translation>
    </message>
    <message id="Discount value of one point (KSh)">
        <source></source>
        <translation>Thamani ya punguzo ya pointi moja (KSh)</translation>
    </message>
    <message id="Saved">
        <source></source>
        <translation>Imehifadhiwa</translation>
    </message>
    <message id="No M-Pesa received messages found in that text.">
        <source></source>
        <translation>Hakuna ujumbe wa M-Pesa wa pesa zilizopokelewa katika maandishi hayo.</translation>
    </message>
    <message id="Copy your M-Pesa messages and paste them here">
        <source></source>
        <translation>Nakili ujumbe wako wa M-Pesa na uubandike hapa</translation>
    </message>
    <message id="M-Pesa Matching">
        <source></source>
        <translation>Kulinganisha M-Pesa</translation>
    </message>
    <message id="Read messages">
        <source></source>
        <translation>Soma ujumbe</translation>
    </message>
    <message id="The latest %1 messages are listed.">
        <source></source>
        <translation>Jumbe %1 za karibuni zimeorodheshwa.</translation>
    </message>
    <message id="Received today (messages)">
        <source></source>
        <translation>Zilizopokelewa leo (ujumbe)</translation>
    </message>
    <message id="M-Pesa sales today">
        <source></source>
        <translation>Mauzo ya M-Pesa leo</translation>
    </message>
    <message id="Not matched">
        <source></source>
        <translation>Haijalinganishwa</translation>
    </message>
    <message id="Owing">
        <source></source>
        <translation>Wanaodaiwa</translation>
    </message>
    <message id="Over limit">
        <source></source>
        <translation>Juu ya kikomo</translation>
    </message>
    <message id="%1 · we owe %2">
        <source></source>
        <translation>%1 · tunadaiwa %2</translation>
    </message>
    <message id="%1 · owed to us %2">
        <source></source>
        <translation>%1 · wanadaiwa %2</translation>
    </message>
    <message id="Name and phone are needed.">
        <source></source>
        <translation>Jina na simu vinahitajika.</translation>
    </message>
    <message id="Date of birth">
        <source></source>
        <translation>Tarehe ya kuzaliwa</translation>
    </message>
    <message id="Sex">
        <source></source>
        <translation>Jinsia</translation>
    </message>
    <message id="ID number">
        <source></source>
        <translation>Nambari ya kitambulisho</translation>
    </message>
    <message id="Long-term conditions">
        <source></source>
        <translation>Magonjwa sugu</translation>
    </message>
    <message id="Current medicines">
        <source></source>
        <translation>Dawa anazotumia sasa</translation>
    </message>
    <message id="Insurer or SHA">
        <source></source>
        <translation>Bima au SHA</translation>
    </message>
    <message id="Member number">
        <source></source>
        <translation>Nambari ya uanachama</translation>
    </message>
    <message id="Record payment">
        <source></source>
        <translation>Rekodi malipo</translation>
    </message>
    <message id="Payment recorded.">
        <source></source>
        <translation>Malipo yamerekodiwa.</translation>
    </message>
    <message id="Supplier name">
        <source></source>
        <translation>Jina la msambazaji</translation>
    </message>
    <message id="Full name">
        <source></source>
        <translation>Jina kamili</translation>
    </message>
    <message id="Address">
        <source></source>
        <translation>Anwani</translation>
    </message>
    <message id="Retail">
        <source></source>
        <translation>Rejareja</translation>
    </message>
    <message id="Wholesale">
        <source></source>
        <translation>Bei ya jumla</translation>
    </message>
    <message id="Wholesaler">
        <source></source>
        <translation>Mnunuzi wa jumla</translation>
    </message>
    <message id="Dealer">
        <source></source>
        <translation>Wakala</translation>
    </message>
    <message id="Price level">
        <source></source>
        <translation>Kiwango cha bei</translation>
    </message>
    <message id="Credit limit (0 = none)">
        <source></source>
        <translation>Kikomo cha mkopo (0 = hakuna)</translation>
    </message>
    <message id="We already owe them">
        <source></source>
        <translation>Tayari tunadaiwa nao</translation>
    </message>
    <message id="They already owe">
        <source></source>
        <translation>Tayari wanadaiwa</translation>
    </message>
    <message id="Female">
        <source></source>
        <translation>Mwanamke</translation>
    </message>
    <message id="Male">
        <source></source>
        <translation>Mwanamume</translation>
    </message>
    <message id="New supplier">
        <source></source>
        <translation>Msambazaji mpya</translation>
    </message>
    <message id="New customer">
        <source></source>
        <translation>Mteja mpya</translation>
    </message>
    <message id="Edit %1">
        <source></source>
        <translation>Hariri %1</translation>
    </message>
    <message id="Collect on %1">
        <source></source>
        <translation>Pokea malipo ya %1</translation>
    </message>
    <message id="Name or phone">
        <source></source>
        <translation>Jina au simu</translation>
    </message>
    <message id="Name, phone, ID or insurance number">
        <source></source>
        <translation>Jina, simu, kitambulisho au nambari ya bima</translation>
    </message>
    <message id="Bought from them">
        <source></source>
        <translation>Tulichonunua kwao</translation>
    </message>
    <message id="Total spent">
        <source></source>
        <translation>Jumla iliyotumika</translation>
    </message>
    <message id="Last purchase">
        <source></source>
        <translation>Ununuzi wa mwisho</translation>
    </message>
    <message id="Last visit">
        <source></source>
        <translation>Ziara ya mwisho</translation>
    </message>
    <message id="We owe">
        <source></source>
        <translation>Tunadaiwa</translation>
    </message>
    <message id="Owes us">
        <source></source>
        <translation>Anadaiwa</translation>
    </message>
    <message id="Bought">
        <source></source>
        <translation>Zilizonunuliwa</translation>
    </message>
    <message id="Delete %1?">
        <source></source>
        <translation>Futa %1?</translation>
    </message>
    <message id="Only people with no sales or purchases can be deleted.">
        <source></source>
        <translation>Wanaoweza kufutwa ni wale tu wasio na mauzo wala manunuzi.</translation>
    </message>
    <message id="Customers">
        <source></source>
        <translation>Wateja</translation>
    </message>
    <message id="Cost of medicines sold">
        <source></source>
        <translation>Gharama ya dawa zilizouzwa</translation>
    </message>
    <message id="Stock losses (stock take)">
        <source></source>
        <translation>Hasara za bidhaa (kuhesabu bidhaa)</translation>
    </message>
    <message id="NET PROFIT">
        <source></source>
        <translation>FAIDA HALISI</translation>
    </message>
    <message id="Line">
        <source></source>
        <translation>Kipengele</translation>
    </message>
    <message id="Gross margin">
        <source></source>
        <translation>Faida ghafi (%)</translation>
    </message>
    <message id="Net profit">
        <source></source>
        <translation>Faida halisi</translation>
    </message>
    <message id="Receipts">
        <source></source>
        <translation>Risiti</translation>
    </message>
    <message id="On credit">
        <source></source>
        <translation>Kwa mkopo</translation>
    </message>
    <message id="Best day">
        <source></source>
        <translation>Siku bora</translation>
    </message>
    <message id="Method">
        <source></source>
        <translation>Njia</translation>
    </message>
    <message id="Collected">
        <source></source>
        <translation>Zilizokusanywa</translation>
    </message>
    <message id="Hour">
        <source></source>
        <translation>Saa</translation>
    </message>
    <message id="Invoices">
        <source></source>
        <translation>Ankara</translation>
    </message>
    <message id="Paid">
        <source></source>
        <translation>Imelipwa</translation>
    </message>
    <message id="Owed">
        <source></source>
        <translation>Deni</translation>
    </message>
    <message id="Type">
        <source></source>
        <translation>Aina</translation>
    </message>
    <message id="Return">
        <source></source>
        <translation>Rejesho</translation>
    </message>
    <message id="Original">
        <source></source>
        <translation>Ya awali</translation>
    </message>
    <message id="Customer returns">
        <source></source>
        <translation>Marejesho ya wateja</translation>
    </message>
    <message id="To suppliers">
        <source></source>
        <translation>Kwa wasambazaji</translation>
    </message>
    <message id="At cost">
        <source></source>
        <translation>Kwa bei ya kununua</translation>
    </message>
    <message id="At selling price">
        <source></source>
        <translation>Kwa bei ya kuuza</translation>
    </message>
    <message id="Possible profit">
        <source></source>
        <translation>Faida inayowezekana</translation>
    </message>
    <message id="Expiry">
        <source></source>
        <translation>Kuisha muda</translation>
    </message>
    <message id="Value at cost">
        <source></source>
        <translation>Thamani kwa bei ya kununua</translation>
    </message>
    <message id="Batches">
        <source></source>
        <translation>Batch</translation>
    </message>
    <message id="Value at risk">
        <source></source>
        <translation>Thamani iliyo hatarini</translation>
    </message>
    <message id="Next expiry">
        <source></source>
        <translation>Kuisha kwa karibu</translation>
    </message>
    <message id="Money tied up">
        <source></source>
        <translation>Pesa iliyokwama</translation>
    </message>
    <message id="Medicines">
        <source></source>
        <translation>Dawa</translation>
    </message>
    <message id="System">
        <source></source>
        <translation>Kwenye mfumo</translation>
    </message>
    <message id="Counted">
        <source></source>
        <translation>Zilizohesabiwa</translation>
    </message>
    <message id="Difference">
        <source></source>
        <translation>Tofauti</translation>
    </message>
    <message id="Value">
        <source></source>
        <translation>Thamani</translation>
    </message>
    <message id="Reason">
        <source></source>
        <translation>Sababu</translation>
    </message>
    <message id="Net value">
        <source></source>
        <translation>Thamani halisi</translation>
    </message>
    <message id="Direction">
        <source></source>
        <translation>Mwelekeo</translation>
    </message>
    <message id="Invoice">
        <source></source>
        <translation>Ankara</translation>
    </message>
    <message id="Received">
        <source></source>
        <translation>Imepokelewa</translation>
    </message>
    <message id="Paid to suppliers">
        <source></source>
        <translation>Yaliyolipwa kwa wasambazaji</translation>
    </message>
    <message id="Profit &amp; Loss">
        <source></source>
        <translation>Faida na Hasara</translation>
    </message>
    <message id="Sales, cost of medicines, expenses and net profit">
        <source></source>
        <translation>Mauzo, gharama ya dawa, matumizi na faida halisi</translation>
    </message>
    <message id="Sales by day">
        <source></source>
        <translation>Mauzo kwa siku</translation>
    </message>
    <message id="Receipts, sales and profit for each day">
        <source></source>
        <translation>Risiti, mauzo na faida kwa kila siku</translation>
    </message>
    <message id="Sales by medicine">
        <source></source>
        <translation>Mauzo kwa dawa</translation>
    </message>
    <message id="Quantity, sales, cost and profit per medicine">
        <source></source>
        <translation>Idadi, mauzo, gharama na faida kwa kila dawa</translation>
    </message>
    <message id="Sales by category">
        <source></source>
        <translation>Mauzo kwa kundi</translation>
    </message>
    <message id="Which kinds of medicine bring in money">
        <source></source>
        <translation>Aina gani za dawa zinaleta pesa</translation>
    </message>
    <message id="Sales by cashier">
        <source></source>
        <translation>Mauzo kwa keshia</translation>
    </message>
    <message id="Receipts and takings per staff member">
        <source></source>
        <translation>Risiti na mapato kwa kila mfanyakazi</translation>
    </message>
    <message id="Sales by payment method">
        <source></source>
        <translation>Mauzo kwa njia ya malipo</translation>
    </message>
    <message id="Cash, M-Pesa, card, insurance and credit">
        <source></source>
        <translation>Pesa taslimu, M-Pesa, kadi, bima na mkopo</translation>
    </message>
    <message id="Busy hours">
        <source></source>
        <translation>Saa za shughuli</translation>
    </message>
    <message id="When customers come, to plan staff">
        <source></source>
        <translation>Wateja wanapokuja, ili kupanga wafanyakazi</translation>
    </message>
    <message id="Purchases by supplier">
        <source></source>
        <translation>Manunuzi kwa msambazaji</translation>
    </message>
    <message id="What was bought from whom">
        <source></source>
        <translation>Nini kilinunuliwa kutoka kwa nani</translation>
    </message>
    <message id="Returns">
        <source></source>
        <translation>Marejesho</translation>
    </message>
    <message id="Customer returns and returns to suppliers">
        <source></source>
        <translation>Marejesho ya wateja na marejesho kwa wasambazaji</translation>
    </message>
    <message id="Stock valuation">
        <source></source>
        <translation>Thamani ya bidhaa</translation>
    </message>
    <message id="What the stock on hand is worth today">
        <source></source>
        <translation>Thamani ya bidhaa zilizopo leo</translation>
    </message>
    <message id="Expiry report">
        <source></source>
        <translation>Ripoti ya kuisha muda</translation>
    </message>
    <message id="Batches that expire in the chosen period, and value at risk">
        <source></source>
        <translation>Batch zinazoisha muda katika kipindi ulichochagua, na thamani iliyo hatarini</translation>
    </message>
    <message id="Dead stock">
        <source></source>
        <translation>Bidhaa zisizouzika</translation>
    </message>
    <message id="In stock but not sold in the chosen period">
        <source></source>
        <translation>Zilizopo lakini hazikuuzwa katika kipindi ulichochagua</translation>
    </message>
    <message id="Stock losses">
        <source></source>
        <translation>Hasara za bidhaa</translation>
    </message>
    <message id="Differences found at stock take">
        <source></source>
        <translation>Tofauti zilizopatikana wakati wa kuhesabu bidhaa</translation>
    </message>
    <message id="Debt collections">
        <source></source>
        <translation>Makusanyo ya madeni</translation>
    </message>
    <message id="Payments received from customers and paid to suppliers">
        <source></source>
        <translation>Malipo yaliyopokelewa kutoka kwa wateja na yaliyolipwa kwa wasambazaji</translation>
    </message>
    <message id="Cost">
        <source></source>
        <translation>Gharama</translation>
    </message>
    <message id="Medicines sold">
        <source></source>
        <translation>Dawa zilizouzwa</translation>
    </message>
    <message id="Expense: %1">
        <source></source>
        <translation>Matumizi: %1</translation>
    </message>
    <message id="Nothing for this period.">
        <source></source>
        <translation>Hakuna kitu katika kipindi hiki.</translation>
    </message>
    <message id="The report could not be run: %1">
        <source></source>
        <translation>Ripoti haikuweza kutolewa: %1</translation>
    </message>
    <message id="Preparing PDF">
        <source></source>
        <translation>Inaandaa PDF</translation>
    </message>
    <message id="Print / PDF">
        <source></source>
        <translation>Chapisha / PDF</translation>
    </message>
    <message id="%1% margin">
        <source></source>
        <translation>faida %1%</translation>
    </message>
    <message id="Receipt %1">
        <source></source>
        <translation>Risiti %1</translation>
    </message>
    <message id="Customer: %1">
        <source></source>
        <translation>Mteja: %1</translation>
    </message>
    <message id="%1 less %2">
        <source></source>
        <translation>%1 punguzo %2</translation>
    </message>
    <message id="Discount %1">
        <source></source>
        <translation>Punguzo %1</translation>
    </message>
    <message id="Paid back: %1">
        <source></source>
        <translation>Imerudishwa: %1</translation>
    </message>
    <message id="Paid, less refunds: %1">
        <source></source>
        <translation>Imelipwa, bila marejesho: %1</translation>
    </message>
    <message id="Owed: %1">
        <source></source>
        <translation>Deni: %1</translation>
    </message>
    <message id="%1 return(s): %2">
        <source></source>
        <translation>marejesho %1: %2</translation>
    </message>
    <message id="Reprint">
        <source></source>
        <translation>Chapisha tena</translation>
    </message>
    <message id="A4 invoice">
        <source></source>
        <translation>Ankara ya A4</translation>
    </message>
    <message id="Save PDF">
        <source></source>
        <translation>Hifadhi PDF</translation>
    </message>
    <message id="Return items">
        <source></source>
        <translation>Rudisha bidhaa</translation>
    </message>
    <message id="All time">
        <source></source>
        <translation>Muda wote</translation>
    </message>
    <message id="No sales in this period.">
        <source></source>
        <translation>Hakuna mauzo katika kipindi hiki.</translation>
    </message>
    <message id="Receipt, customer, phone or M-Pesa code">
        <source></source>
        <translation>Risiti, mteja, simu au msimbo wa M-Pesa</translation>
    </message>
    <message id="Receipt">
        <source></source>
        <translation>Risiti</translation>
    </message>
    <message id="Customer">
        <source></source>
        <translation>Mteja</translation>
    </message>
    <message id="Items">
        <source></source>
        <translation>Bidhaa</translation>
    </message>
    <message id="Given on credit">
        <source></source>
        <translation>Iliyotolewa kwa mkopo</translation>
    </message>
    <message id="Nothing left to return: everything on %1 has been returned already.">
        <source></source>
        <translation>Hakuna cha kurudisha: kila kitu kwenye %1 kimesharudishwa.</translation>
    </message>
    <message id="Return qty">
        <source></source>
        <translation>Idadi ya kurudisha</translation>
    </message>
    <message id="Give the customer %1 back.">
        <source></source>
        <translation>Mrudishie mteja %1.</translation>
    </message>
    <message id="Customer return · %1">
        <source></source>
        <translation>Rejesho la mteja · %1</translation>
    </message>
    <message id="Record return">
        <source></source>
        <translation>Rekodi rejesho</translation>
    </message>
    <message id="The stock goes back, any debt is removed and the cash is taken off the drawer. It stays in the activity log.">
        <source></source>
        <translation>Bidhaa zinarudi, deni lolote linaondolewa na pesa taslimu zinatolewa kwenye droo. Inabaki kwenye kumbukumbu za shughuli.</translation>
    </message>
    <message id="Open shift">
        <source></source>
        <translation>Fungua zamu</translation>
    </message>
    <message id="Close shift">
        <source></source>
        <translation>Funga zamu</translation>
    </message>
    <message id="Total sales">
        <source></source>
        <translation>Jumla ya mauzo</translation>
    </message>
    <message id="Debts and income in cash">
        <source></source>
        <translation>Madeni na mapato kwa pesa taslimu</translation>
    </message>
    <message id="Expenses paid in cash">
        <source></source>
        <translation>Matumizi yaliyolipwa kwa pesa taslimu</translation>
    </message>
    <message id="Expected in drawer">
        <source></source>
        <translation>Inayotarajiwa kwenye droo</translation>
    </message>
    <message id="Find a medicine">
        <source></source>
        <translation>Tafuta dawa</translation>
    </message>
    <message id="Patient name">
        <source></source>
        <translation>Jina la mgonjwa</translation>
    </message>
    <message id="Quantity dispensed">
        <source></source>
        <translation>Idadi iliyotolewa</translation>
    </message>
    <message id="Dose">
        <source></source>
        <translation>Dozi</translation>
    </message>
    <message id="Unit">
        <source></source>
        <translation>Kipimo</translation>
    </message>
    <message id="How often">
        <source></source>
        <translation>Mara ngapi</translation>
    </message>
    <message id="No instruction">
        <source></source>
        <translation>Bila maelekezo</translation>
    </message>
    <message id="Days (0 = ongoing)">
        <source></source>
        <translation>Siku (0 = bila kikomo)</translation>
    </message>
    <message id="English + Kiswahili">
        <source></source>
        <translation>Kiingereza + Kiswahili</translation>
    </message>
    <message id="Food">
        <source></source>
        <translation>Chakula</translation>
    </message>
    <message id="Language">
        <source></source>
        <translation>Lugha</translation>
    </message>
    <message id="Warnings">
        <source></source>
        <translation>Maonyo</translation>
    </message>
    <message id="Large print (A6 page) for elderly or low-vision patients">
        <source></source>
        <translation>Maandishi makubwa (ukurasa wa A6) kwa wazee au wasioona vizuri</translation>
    </message>
    <message id="Instructions">
        <source></source>
        <translation>Maelekezo</translation>
    </message>
    <message id="Preview">
        <source></source>
        <translation>Onyesho la awali</translation>
    </message>
    <message id="Print label">
        <source></source>
        <translation>Chapisha lebo</translation>
    </message>
    <message id="Dosage Labels">
        <source></source>
        <translation>Lebo za Dozi</translation>
    </message>
    <message id="Clear instructions in English, Kiswahili or both, with large print for elderly patients.">
        <source></source>
        <translation>Maelekezo wazi kwa Kiingereza, Kiswahili au zote mbili, kwa maandishi makubwa kwa wagonjwa wazee.</translation>
    </message>
    <message id="Choose a medicine">
        <source></source>
        <translation>Chagua dawa</translation>
    </message>
    <message id="Medicine and strength">
        <source></source>
        <translation>Dawa na nguvu yake</translation>
    </message>
    <message id="Quantity">
        <source></source>
        <translation>Idadi</translation>
    </message>
    <message id="Choose customer">
        <source></source>
        <translation>Chagua mteja</translation>
    </message>
    <message id="1 tablet">
        <source></source>
        <translation>kidonge 1</translation>
    </message>
    <message id="2 tablets">
        <source></source>
        <translation>vidonge 2</translation>
    </message>
    <message id="1/2 tablet">
        <source></source>
        <translation>nusu kidonge</translation>
    </message>
    <message id="1 capsule">
        <source></source>
        <translation>kapsuli 1</translation>
    </message>
    <message id="2 capsules">
        <source></source>
        <translation>kapsuli 2</translation>
    </message>
    <message id="1 drop">
        <source></source>
        <translation>tone 1</translation>
    </message>
    <message id="2 drops">
        <source></source>
        <translation>matone 2</translation>
    </message>
    <message id="1 puff">
        <source></source>
        <translation>pumzi 1</translation>
    </message>
    <message id="2 puffs">
        <source></source>
        <translation>pumzi 2</translation>
    </message>
    <message id="Apply thinly">
        <source></source>
        <translation>Paka kidogo</translation>
    </message>
    <message id="Once a day">
        <source></source>
        <translation>Mara moja kwa siku</translation>
    </message>
    <message id="Twice a day">
        <source></source>
        <translation>Mara mbili kwa siku</translation>
    </message>
    <message id="3 times a day">
        <source></source>
        <translation>Mara 3 kwa siku</translation>
    </message>
    <message id="4 times a day">
        <source></source>
        <translation>Mara 4 kwa siku</translation>
    </message>
    <message id="Every 6 hours">
        <source></source>
        <translation>Kila saa 6</translation>
    </message>
    <message id="Every 8 hours">
        <source></source>
        <translation>Kila saa 8</translation>
    </message>
    <message id="At bedtime">
        <source></source>
        <translation>Wakati wa kulala</translation>
    </message>
    <message id="When needed">
        <source></source>
        <translation>Inapohitajika</translation>
    </message>
    <message id="Advice">
        <source></source>
        <translation>Ushauri</translation>
    </message>
    <message id="After food">
        <source></source>
        <translation>Baada ya chakula</translation>
    </message>
    <message id="Before food">
        <source></source>
        <translation>Kabla ya chakula</translation>
    </message>
    <message id="With plenty of water">
        <source></source>
        <translation>Pamoja na maji mengi</translation>
    </message>
    <message id="Complete the dose">
        <source></source>
        <translation>Maliza dozi</translation>
    </message>
    <message id="Shake well">
        <source></source>
        <translation>Tikisa vizuri</translation>
    </message>
    <message id="Avoid alcohol">
        <source></source>
        <translation>Usinywe pombe</translation>
    </message>
    <message id="May cause drowsiness">
        <source></source>
        <translation>Inaweza kusababisha usingizi</translation>
    </message>
    <message id="External use only">
        <source></source>
        <translation>Kwa matumizi ya nje tu</translation>
    </message>
    <message id="Extra instruction (optional)">
        <source></source>
        <translation>Maelekezo ya ziada (si lazima)</translation>
    </message>
    <message id="Print Label">
        <source></source>
        <translation>Chapisha Lebo</translation>
    </message>
    <message id="Enter the medicine name.">
        <source></source>
        <translation>Weka jina la dawa.</translation>
    </message>
    <message id="Pharmacy Info">
        <source></source>
        <translation>Taarifa za Famasia</translation>
    </message>
    <message id="Check the KRA PIN">
        <source></source>
        <translation>Kagua KRA PIN</translation>
    </message>
    <message id="%1 does not look like a KRA PIN: a letter, nine digits and a letter, such as P051234567X. Receipts will print it as typed.">
        <source></source>
        <translation>%1 haionekani kama KRA PIN: herufi moja, tarakimu tisa na herufi moja, kama P051234567X. Risiti zitaichapisha kama ilivyoandikwa.</translation>
    </message>
    <message id="Save anyway">
        <source></source>
        <translation>Hifadhi hata hivyo</translation>
    </message>
    <message id="Saved. These details now appear on your receipts.">
        <source></source>
        <translation>Imehifadhiwa. Maelezo haya sasa yanaonekana kwenye risiti zako.</translation>
    </message>
    <message id="Running">
        <source></source>
        <translation>Inaendelea</translation>
    </message>
    <message id="Scheduled / ended">
        <source></source>
        <translation>Imepangwa / imeisha</translation>
    </message>
    <message id="Off">
        <source></source>
        <translation>Imezimwa</translation>
    </message>
    <message id="From quantity">
        <source></source>
        <translation>Kuanzia idadi</translation>
    </message>
    <message id="Ends (YYYY-MM-DD, empty = no end)">
        <source></source>
        <translation>Inaisha (YYYY-MM-DD, tupu = haina mwisho)</translation>
    </message>
    <message id="promotions">
        <source></source>
        <translation>ofa</translation>
    </message>
    <message id="Name shown on the till, e.g. &quot;Cold season offer&quot;">
        <source></source>
        <translation>Jina linaloonekana kwenye kaunta, mf. &quot;Ofa ya msimu wa baridi&quot;</translation>
    </message>
    <message id="New promotion">
        <source></source>
        <translation>Ofa mpya</translation>
    </message>
    <message id="Edit promotion">
        <source></source>
        <translation>Hariri ofa</translation>
    </message>
    <message id="No promotions. Add one for a slow-moving medicine or a seasonal offer.">
        <source></source>
        <translation>Hakuna ofa. Ongeza moja kwa dawa isiyouzika haraka au ofa ya msimu.</translation>
    </message>
    <message id="Applies to">
        <source></source>
        <translation>Inahusu</translation>
    </message>
    <message id="From qty">
        <source></source>
        <translation>Kuanzia idadi</translation>
    </message>
    <message id="Runs">
        <source></source>
        <translation>Muda wake</translation>
    </message>
    <message id="Status">
        <source></source>
        <translation>Hali</translation>
    </message>
    <message id="Discounts the till applies automatically. They do not count against staff discount limits.">
        <source></source>
        <translation>Punguzo ambazo kaunta huweka yenyewe. Hazihesabiwi kwenye vikomo vya punguzo vya wafanyakazi.</translation>
    </message>
    <message id="Delete the promotion?">
        <source></source>
        <translation>Futa ofa hii?</translation>
    </message>
    <message id="“%1” will no longer be applied at the till.">
        <source></source>
        <translation>“%1” haitatumika tena kwenye kaunta.</translation>
    </message>
    <message id="Required">
        <source></source>
        <translation>Inahitajika</translation>
    </message>
    <message id="This entry is no longer on the register.">
        <source></source>
        <translation>Ingizo hili halipo tena kwenye rejista.</translation>
    </message>
    <message id="New entry">
        <source></source>
        <translation>Ingizo jipya</translation>
    </message>
    <message id="Edit entry">
        <source></source>
        <translation>Hariri ingizo</translation>
    </message>
    <message id="Fill in the fields marked in red.">
        <source></source>
        <translation>Jaza sehemu zilizowekwa alama nyekundu.</translation>
    </message>
    <message id="Due now">
        <source></source>
        <translation>Inastahili sasa</translation>
    </message>
    <message id="Due in 7 days">
        <source></source>
        <translation>Inastahili ndani ya siku 7</translation>
    </message>
    <message id="Refilled today">
        <source></source>
        <translation>Imejazwa leo</translation>
    </message>
    <message id="Find Alternatives">
        <source></source>
        <translation>Tafuta Mbadala</translation>
    </message>
    <message id="No generic name saved for this medicine.">
        <source></source>
        <translation>Hakuna jina la kijenetiki lililohifadhiwa kwa dawa hii.</translation>
    </message>
    <message id="No alternative in stock">
        <source></source>
        <translation>Hakuna mbadala uliopo</translation>
    </message>
    <message id="In stock">
        <source></source>
        <translation>Zilizopo</translation>
    </message>
    <message id="Same generic name only. Check strength and form, and follow the prescription.">
        <source></source>
        <translation>Jina la kijenetiki lile lile pekee. Kagua nguvu na aina ya dawa, na ufuate agizo la daktari.</translation>
    </message>
    <message id="Prescription Register">
        <source></source>
        <translation>Rejista ya Maagizo ya Daktari</translation>
    </message>
    <message id="Prescription number">
        <source></source>
        <translation>Nambari ya agizo la daktari</translation>
    </message>
    <message id="Age">
        <source></source>
        <translation>Umri</translation>
    </message>
    <message id="Patient phone">
        <source></source>
        <translation>Simu ya mgonjwa</translation>
    </message>
    <message id="Record each prescription you dispense, as the Pharmacy and Poisons Act requires.">
        <source></source>
        <translation>Rekodi kila agizo la daktari unalotoa, kama Sheria ya Famasia na Sumu inavyotaka.</translation>
    </message>
    <message id="Controlled Drugs Register">
        <source></source>
        <translation>Rejista ya Dawa Zinazodhibitiwa</translation>
    </message>
    <message id="Movement">
        <source></source>
        <translation>Mwendo</translation>
    </message>
    <message id="Patient ID number">
        <source></source>
        <translation>Nambari ya kitambulisho ya mgonjwa</translation>
    </message>
    <message id="Entries cannot be edited after saving, so the running balance stays trustworthy.">
        <source></source>
        <translation>Maingizo hayawezi kuhaririwa baada ya kuhifadhiwa, ili salio linaloendelea libaki la kuaminika.</translation>
    </message>
    <message id="Clinic Services">
        <source></source>
        <translation>Huduma za Kliniki</translation>
    </message>
    <message id="Service">
        <source></source>
        <translation>Huduma</translation>
    </message>
    <message id="Reading or result">
        <source></source>
        <translation>Kipimo au matokeo</translation>
    </message>
    <message id="Fee charged">
        <source></source>
        <translation>Ada iliyotozwa</translation>
    </message>
    <message id="Advice or referral">
        <source></source>
        <translation>Ushauri au rufaa</translation>
    </message>
    <message id="Done by">
        <source></source>
        <translation>Imefanywa na</translation>
    </message>
    <message id="Record blood pressure, blood sugar and other services. Add the fee under Income.">
        <source></source>
        <translation>Rekodi shinikizo la damu, sukari ya damu na huduma nyingine. Ongeza ada chini ya Mapato.</translation>
    </message>
    <message id="Adverse Reactions">
        <source></source>
        <translation>Madhara ya Dawa</translation>
    </message>
    <message id="Suspected medicine">
        <source></source>
        <translation>Dawa inayoshukiwa</translation>
    </message>
    <message id="Batch number">
        <source></source>
        <translation>Nambari ya batch</translation>
    </message>
    <message id="What happened">
        <source></source>
        <translation>Kilichotokea</translation>
    </message>
    <message id="Date it started">
        <source></source>
        <translation>Tarehe kilipoanza</translation>
    </message>
    <message id="Severity">
        <source></source>
        <translation>Ukali</translation>
    </message>
    <message id="Moderate">
        <source></source>
        <translation>Hatari ya wastani</translation>
    </message>
    <message id="Outcome">
        <source></source>
        <translation>Matokeo</translation>
    </message>
    <message id="Action taken">
        <source></source>
        <translation>Hatua iliyochukuliwa</translation>
    </message>
    <message id="PPB report">
        <source></source>
        <translation>Ripoti ya PPB</translation>
    </message>
    <message id="Reported by">
        <source></source>
        <translation>Imeripotiwa na</translation>
    </message>
    <message id="Keep suspected drug reactions and poor-quality medicines here, then report them to the Pharmacy and Poisons Board.">
        <source></source>
        <translation>Hifadhi hapa madhara ya dawa yanayoshukiwa na dawa zenye ubora duni, kisha uyaripoti kwa Bodi ya Dawa na Sumu.</translation>
    </message>
    <message id="Insurance Claims">
        <source></source>
        <translation>Madai ya Bima</translation>
    </message>
    <message id="Sell the medicine using the Insurance payment type, then log the claim here.">
        <source></source>
        <translation>Uza dawa kwa aina ya malipo ya Bima, kisha urekodi dai hapa.</translation>
    </message>
    <message id="Usual quantity">
        <source></source>
        <translation>Idadi ya kawaida</translation>
    </message>
    <message id="Refill every how many days">
        <source></source>
        <translation>Kujaza kila baada ya siku ngapi</translation>
    </message>
    <message id="Next refill date">
        <source></source>
        <translation>Tarehe ya kujaza ijayo</translation>
    </message>
    <message id="Stopped">
        <source></source>
        <translation>Imesimamishwa</translation>
    </message>
    <message id="Add chronic patients and see who is due for diabetes, blood pressure and other refills.">
        <source></source>
        <translation>Ongeza wagonjwa wa magonjwa sugu na uone nani anastahili kujaziwa dawa za kisukari, shinikizo la damu na nyinginezo.</translation>
    </message>
    <message id="Enter how many days between refills, 1 or more.">
        <source></source>
        <translation>Weka idadi ya siku kati ya kujaza dawa, 1 au zaidi.</translation>
    </message>
    <message id="Fridge Temperature">
        <source></source>
        <translation>Joto la Friji</translation>
    </message>
    <message id="Time of day">
        <source></source>
        <translation>Wakati wa siku</translation>
    </message>
    <message id="Morning">
        <source></source>
        <translation>Asubuhi</translation>
    </message>
    <message id="Evening">
        <source></source>
        <translation>Jioni</translation>
    </message>
    <message id="Fridge name">
        <source></source>
        <translation>Jina la friji</translation>
    </message>
    <message id="Temperature in Celsius">
        <source></source>
        <translation>Joto kwa nyuzi za Selsiasi</translation>
    </message>
    <message id="Checked by">
        <source></source>
        <translation>Imekaguliwa na</translation>
    </message>
    <message id="Log the vaccine and insulin fridge twice a day. The safe range is 2 to 8 degrees Celsius.">
        <source></source>
        <translation>Rekodi joto la friji ya chanjo na insulini mara mbili kwa siku. Kiwango salama ni nyuzi 2 hadi 8 za Selsiasi.</translation>
    </message>
    <message id="Based on sales in the period chosen. Medicines with no sales in that period are in Insights under dead stock.">
        <source></source>
        <translation>Kulingana na mauzo ya kipindi ulichochagua. Dawa zisizo na mauzo katika kipindi hicho ziko kwenye Maarifa chini ya bidhaa zisizouzika.</translation>
    </message>
    <message id="Loading…">
        <source></source>
        <translation>Inapakia…</translation>
    </message>
    <message id="in stock">
        <source></source>
        <translation>zilizopo</translation>
    </message>
    <message id="sold per day">
        <source></source>
        <translation>zinauzwa kwa siku</translation>
    </message>
    <message id="batches in stock have no selling price yet.">
        <source></source>
        <translation>batch zilizopo bado hazina bei ya kuuza.</translation>
    </message>
    <message id="No batch below this margin">
        <source></source>
        <translation>Hakuna batch iliyo chini ya asilimia hii ya faida</translation>
    </message>
    <message id="The scan could not be saved: no free file name.">
        <source></source>
        <translation>Nakala haikuweza kuhifadhiwa: hakuna jina la faili lililo wazi.</translation>
    </message>
    <message id="The chosen file cannot be read.">
        <source></source>
        <translation>Faili uliyochagua haiwezi kusomwa.</translation>
    </message>
    <message id="The data folder is not known.">
        <source></source>
        <translation>Folda ya data haijulikani.</translation>
    </message>
    <message id="The scans folder could not be made.">
        <source></source>
        <translation>Folda ya nakala haikuweza kutengenezwa.</translation>
    </message>
    <message id="The scan could not be copied into the data folder.">
        <source></source>
        <translation>Nakala haikuweza kunakiliwa kwenye folda ya data.</translation>
    </message>
    <message id="Patient (customer)">
        <source></source>
        <translation>Mgonjwa (mteja)</translation>
    </message>
    <message id="Patient, note or Rx number">
        <source></source>
        <translation>Mgonjwa, maelezo au nambari ya Rx</translation>
    </message>
    <message id="This scan's file is not in the scans folder.">
        <source></source>
        <translation>Faili ya nakala hii haimo kwenye folda ya nakala.</translation>
    </message>
    <message id="The file dialog cannot be shown here.">
        <source></source>
        <translation>Dirisha la kuchagua faili haliwezi kuonyeshwa hapa.</translation>
    </message>
    <message id="Attach">
        <source></source>
        <translation>Ambatisha</translation>
    </message>
    <message id="No scans yet. Scan the prescription with your scanner or phone, then attach the file.">
        <source></source>
        <translation>Hakuna nakala bado. Skani agizo la daktari kwa skana au simu yako, kisha uambatishe faili.</translation>
    </message>
    <message id="Show more">
        <source></source>
        <translation>Onyesha zaidi</translation>
    </message>
    <message id="Attach scan">
        <source></source>
        <translation>Ambatisha nakala</translation>
    </message>
    <message id="Keep a scan or photo of every prescription with the patient record. Saved in backups too.">
        <source></source>
        <translation>Weka nakala iliyoskaniwa au picha ya kila agizo la daktari pamoja na kumbukumbu ya mgonjwa. Huhifadhiwa pia kwenye nakala rudufu.</translation>
    </message>
    <message id="Unknown patient">
        <source></source>
        <translation>Mgonjwa asiyejulikana</translation>
    </message>
    <message id="Showing the newest %1 of %2 scans.">
        <source></source>
        <translation>Zinaonyeshwa nakala %1 za karibuni kati ya %2.</translation>
    </message>
    <message id="Contraindicated">
        <source></source>
        <translation>Hairuhusiwi kabisa</translation>
    </message>
    <message id="Major">
        <source></source>
        <translation>Hatari kubwa</translation>
    </message>
    <message id="Type a medicine name">
        <source></source>
        <translation>Andika jina la dawa</translation>
    </message>
    <message id="This customer has no current medicines saved.">
        <source></source>
        <translation>Mteja huyu hana dawa za sasa zilizohifadhiwa.</translation>
    </message>
    <message id="From stock">
        <source></source>
        <translation>Kutoka kwa bidhaa</translation>
    </message>
    <message id="From customer">
        <source></source>
        <translation>Kutoka kwa mteja</translation>
    </message>
    <message id="A short list of well-known interactions, kept on this computer. It is not complete. Use a current clinical reference and your professional judgement.">
        <source></source>
        <translation>Orodha fupi ya mwingiliano unaojulikana sana, iliyohifadhiwa kwenye kompyuta hii. Haijakamilika. Tumia marejeo ya kitabibu ya sasa na busara yako ya kitaaluma.</translation>
    </message>
    <message id="Add two or more medicines">
        <source></source>
        <translation>Ongeza dawa mbili au zaidi</translation>
    </message>
    <message id="Add from stock, type a name, or load a customer's current medicines.">
        <source></source>
        <translation>Ongeza kutoka kwa bidhaa, andika jina, au pakia dawa anazotumia mteja sasa.</translation>
    </message>
    <message id="No interaction found on this short list. That does not mean the combination is safe.">
        <source></source>
        <translation>Hakuna mwingiliano uliopatikana kwenye orodha hii fupi. Hiyo haimaanishi kwamba mchanganyiko huu ni salama.</translation>
    </message>
    <message id="This only does the arithmetic. Take the dose and maximum from a current clinical reference and check the answer yourself.">
        <source></source>
        <translation>Hiki kinafanya hesabu tu. Chukua dozi na kiwango cha juu kutoka kwa marejeo ya kitabibu ya sasa, na ukague jibu wewe mwenyewe.</translation>
    </message>
    <message id="Weight (kg)">
        <source></source>
        <translation>Uzito (kg)</translation>
    </message>
    <message id="mg/kg per dose">
        <source></source>
        <translation>mg/kg kwa dozi</translation>
    </message>
    <message id="mg/kg per day">
        <source></source>
        <translation>mg/kg kwa siku</translation>
    </message>
    <message id="Dose (mg/kg)">
        <source></source>
        <translation>Dozi (mg/kg)</translation>
    </message>
    <message id="Doses per day">
        <source></source>
        <translation>Dozi kwa siku</translation>
    </message>
    <message id="Maximum single dose (mg)">
        <source></source>
        <translation>Dozi kubwa zaidi kwa mara moja (mg)</translation>
    </message>
    <message id="Optional, but recommended">
        <source></source>
        <translation>Si lazima, lakini inashauriwa</translation>
    </message>
    <message id="Liquid">
        <source></source>
        <translation>Dawa ya maji</translation>
    </message>
    <message id="Tablets">
        <source></source>
        <translation>Vidonge</translation>
    </message>
    <message id="Strength per tablet (mg)">
        <source></source>
        <translation>Nguvu kwa kidonge (mg)</translation>
    </message>
    <message id="Strength (mg)">
        <source></source>
        <translation>Nguvu (mg)</translation>
    </message>
    <message id="In how many mL">
        <source></source>
        <translation>Ndani ya mL ngapi</translation>
    </message>
    <message id="Days of treatment">
        <source></source>
        <translation>Siku za matibabu</translation>
    </message>
    <message id="Optional">
        <source></source>
        <translation>Si lazima</translation>
    </message>
    <message id="per dose">
        <source></source>
        <translation>kwa dozi</translation>
    </message>
    <message id="Limited to the maximum single dose you entered.">
        <source></source>
        <translation>Imepunguzwa hadi dozi kubwa zaidi kwa mara moja uliyoweka.</translation>
    </message>
    <message id="per day">
        <source></source>
        <translation>kwa siku</translation>
    </message>
    <message id="for the whole course">
        <source></source>
        <translation>kwa matibabu yote</translation>
    </message>
    <message id="Export sales register">
        <source></source>
        <translation>Hamisha rejista ya mauzo</translation>
    </message>
    <message id="Previous month">
        <source></source>
        <translation>Mwezi uliopita</translation>
    </message>
    <message id="Next month">
        <source></source>
        <translation>Mwezi ujao</translation>
    </message>
    <message id="Output VAT">
        <source></source>
        <translation>VAT ya mauzo</translation>
    </message>
    <message id="Purchases">
        <source></source>
        <translation>Manunuzi</translation>
    </message>
    <message id="Input VAT">
        <source></source>
        <translation>VAT ya manunuzi</translation>
    </message>
    <message id="Estimated VAT payable">
        <source></source>
        <translation>Makadirio ya VAT ya kulipa</translation>
    </message>
    <message id="Estimated VAT credit">
        <source></source>
        <translation>Makadirio ya salio la VAT</translation>
    </message>
    <message id="If KRA eTIMS is switched on in Online Services, each sale is sent to KRA automatically. Otherwise use this register with your eTIMS account or tax agent. Most medicines are VAT exempt: set the correct tax on each medicine.">
        <source></source>
        <translation>Ikiwa eTIMS ya KRA imewashwa kwenye Huduma za Mtandaoni, kila mauzo hutumwa kwa KRA moja kwa moja. La sivyo tumia rejista hii na akaunti yako ya eTIMS au wakala wako wa kodi. Dawa nyingi hazitozwi VAT: weka kodi sahihi kwa kila dawa.</translation>
    </message>
    <message id="The lines of this document cannot be read, so it cannot be changed.">
        <source></source>
        <translation>Mistari ya hati hii haisomeki, kwa hivyo haiwezi kubadilishwa.</translation>
    </message>
    <message id="Draft">
        <source></source>
        <translation>Rasimu</translation>
    </message>
    <message id="Sent">
        <source></source>
        <translation>Imetumwa</translation>
    </message>
    <message id="Cancelled">
        <source></source>
        <translation>Imeghairiwa</translation>
    </message>
    <message id="Customer or insurer">
        <source></source>
        <translation>Mteja au bima</translation>
    </message>
    <message id="Add medicine">
        <source></source>
        <translation>Ongeza dawa</translation>
    </message>
    <message id="Add low stock">
        <source></source>
        <translation>Ongeza bidhaa zilizopungua</translation>
    </message>
    <message id="Enter a quantity up to 10,000,000.">
        <source></source>
        <translation>Weka idadi hadi 10,000,000.</translation>
    </message>
    <message id="The lines of this document cannot be read. It is shown read-only so that nothing stored is lost.">
        <source></source>
        <translation>Mistari ya hati hii haisomeki. Inaonyeshwa kwa kusoma tu ili kisipotee chochote kilichohifadhiwa.</translation>
    </message>
    <message id="Add the medicines to order.">
        <source></source>
        <translation>Ongeza dawa za kuagiza.</translation>
    </message>
    <message id="Purchase Order">
        <source></source>
        <translation>Oda ya Ununuzi</translation>
    </message>
    <message id="Quotation">
        <source></source>
        <translation>Nukuu ya Bei</translation>
    </message>
    <message id="Read-only">
        <source></source>
        <translation>Kusoma tu</translation>
    </message>
    <message id="Number">
        <source></source>
        <translation>Nambari</translation>
    </message>
    <message id="Receive">
        <source></source>
        <translation>Pokea</translation>
    </message>
    <message id="Order from your reorder list, send it to the supplier, then receive it into stock.">
        <source></source>
        <translation>Agiza kutoka kwenye orodha yako ya kuagiza upya, itume kwa msambazaji, kisha uipokee kwenye bidhaa.</translation>
    </message>
    <message id="Price a list of medicines and send it to a customer.">
        <source></source>
        <translation>Weka bei kwa orodha ya dawa na uitume kwa mteja.</translation>
    </message>
    <message id="New order">
        <source></source>
        <translation>Oda mpya</translation>
    </message>
    <message id="New quotation">
        <source></source>
        <translation>Nukuu mpya</translation>
    </message>
    <message id="Double-click an open order to edit it. Receive it when the goods arrive.">
        <source></source>
        <translation>Bofya oda iliyo wazi mara mbili kuihariri. Ipokee bidhaa zikifika.</translation>
    </message>
    <message id="Double-click an open quotation to edit it.">
        <source></source>
        <translation>Bofya nukuu ya bei iliyo wazi mara mbili kuihariri.</translation>
    </message>
    <message id="Bonus">
        <source></source>
        <translation>Bonasi</translation>
    </message>
    <message id="Cost each">
        <source></source>
        <translation>Bei ya kununua</translation>
    </message>
    <message id="Sell each">
        <source></source>
        <translation>Bei ya kuuza</translation>
    </message>
    <message id="Choose the supplier.">
        <source></source>
        <translation>Chagua msambazaji.</translation>
    </message>
    <message id="Amount paid now">
        <source></source>
        <translation>Lipwa sasa</translation>
    </message>
    <message id="%1 is already expired">
        <source></source>
        <translation>%1 tayari imeisha muda</translation>
    </message>
    <message id="The expiry date %1 has passed. Expired stock cannot be sold. Receive it anyway?">
        <source></source>
        <translation>Tarehe ya kuisha muda %1 imepita. Bidhaa zilizoisha muda haziwezi kuuzwa. Ipokee hata hivyo?</translation>
    </message>
    <message id="The discount is more than the items">
        <source></source>
        <translation>Punguzo ni zaidi ya bei ya bidhaa</translation>
    </message>
    <message id="The discount of %1 is more than the items' %2, so the purchase is recorded at a total of 0. Save it anyway?">
        <source></source>
        <translation>Punguzo la %1 ni zaidi ya bei ya bidhaa %2, kwa hivyo ununuzi utarekodiwa kwa jumla ya 0. Uhifadhi hata hivyo?</translation>
    </message>
    <message id="Save purchase  Ctrl+Enter">
        <source></source>
        <translation>Hifadhi ununuzi  Ctrl+Enter</translation>
    </message>
    <message id="Purchase %1 saved. Stock is updated.">
        <source></source>
        <translation>Ununuzi %1 umehifadhiwa. Bidhaa zimesasishwa.</translation>
    </message>
    <message id="Default markup">
        <source></source>
        <translation>Nyongeza</translation>
    </message>
    <message id="Receive stock from a supplier invoice. Bonus units lower the unit cost automatically.">
        <source></source>
        <translation>Pokea bidhaa kutoka kwa ankara ya msambazaji. Vipande vya bonasi hupunguza gharama ya kipande vyenyewe.</translation>
    </message>
    <message id="Type to find the supplier">
        <source></source>
        <translation>Andika ili kumpata msambazaji</translation>
    </message>
    <message id="Supplier invoice no.">
        <source></source>
        <translation>Nambari ya ankara ya msambazaji</translation>
    </message>
    <message id="Items received">
        <source></source>
        <translation>Bidhaa zilizopokelewa</translation>
    </message>
    <message id="Add medicine: scan or type">
        <source></source>
        <translation>Ongeza dawa: skani au andika</translation>
    </message>
    <message id="%1  ·  stock %2  ·  last cost %3">
        <source></source>
        <translation>%1  ·  zilizopo %2  ·  gharama ya mwisho %3</translation>
    </message>
    <message id="Search above to add the medicines on the supplier invoice.">
        <source></source>
        <translation>Tafuta hapo juu ili kuongeza dawa zilizo kwenye ankara ya msambazaji.</translation>
    </message>
    <message id="same">
        <source></source>
        <translation>sawa</translation>
    </message>
    <message id="real cost">
        <source></source>
        <translation>gharama halisi</translation>
    </message>
    <message id="Paid in full">
        <source></source>
        <translation>Imelipwa yote</translation>
    </message>
    <message id="%1 on supplier account">
        <source></source>
        <translation>%1 kwa mkopo</translation>
    </message>
    <message id="%1 · %2 · still owed %3">
        <source></source>
        <translation>%1 · %2 · bado tunadaiwa %3</translation>
    </message>
    <message id="Supplier ref">
        <source></source>
        <translation>Kumbukumbu ya msambazaji</translation>
    </message>
    <message id="Invoice, supplier or ref">
        <source></source>
        <translation>Ankara, msambazaji au kumbukumbu</translation>
    </message>
    <message id="return to supplier">
        <source></source>
        <translation>kurudisha kwa msambazaji</translation>
    </message>
    <message id="The stock received on this invoice is removed. This is refused if any of it has been sold.">
        <source></source>
        <translation>Bidhaa zilizopokelewa kwa ankara hii zitaondolewa. Hili hukataliwa kama sehemu yoyote imeshauzwa.</translation>
    </message>
    <message id="Batch %1 · exp %2 · sell %3">
        <source></source>
        <translation>Batch %1 · inaisha %2 · uza %3</translation>
    </message>
    <message id="Total %1 · paid %2 · owed %3">
        <source></source>
        <translation>Jumla %1 · imelipwa %2 · deni %3</translation>
    </message>
    <message id="%1 return(s) recorded">
        <source></source>
        <translation>marejesho %1 yamerekodiwa</translation>
    </message>
    <message id="Return to supplier">
        <source></source>
        <translation>Rudisha kwa msambazaji</translation>
    </message>
    <message id="Unit cost">
        <source></source>
        <translation>Gharama ya kipande</translation>
    </message>
    <message id="Sell price">
        <source></source>
        <translation>Bei ya kuuza</translation>
    </message>
    <message id="Expiry date">
        <source></source>
        <translation>Tarehe ya kuisha muda</translation>
    </message>
    <message id="Paid now (the rest goes on credit)">
        <source></source>
        <translation>Imelipwa sasa (iliyobaki ni deni)</translation>
    </message>
    <message id="Payment type">
        <source></source>
        <translation>Aina ya malipo</translation>
    </message>
    <message id="%1: fill in %2.">
        <source></source>
        <translation>%1: jaza %2.</translation>
    </message>
    <message id="Some lines came short">
        <source></source>
        <translation>Baadhi ya mistari ilipungua</translation>
    </message>
    <message id="%1 of %2 lines came short of the order. The order will be marked Received. What is outstanding goes on a new order.">
        <source></source>
        <translation>Mistari %1 kati ya %2 imepungua kuliko oda. Oda itawekwa alama ya Imepokelewa. Kilichobaki kitaingia kwenye oda mpya.</translation>
    </message>
    <message id="%1 of %2 lines came short of the order. The order will be marked Received. Nothing will record what is outstanding.">
        <source></source>
        <translation>Mistari %1 kati ya %2 imepungua kuliko oda. Oda itawekwa alama ya Imepokelewa. Kilichobaki hakitarekodiwa popote.</translation>
    </message>
    <message id="Add to stock">
        <source></source>
        <translation>Ongeza kwenye bidhaa</translation>
    </message>
    <message id="The lines of this order cannot be read.">
        <source></source>
        <translation>Mistari ya oda hii haisomeki.</translation>
    </message>
    <message id="Make a new order for what came short">
        <source></source>
        <translation>Tengeneza oda mpya kwa kilichopungua</translation>
    </message>
    <message id="Nothing was received yet.">
        <source></source>
        <translation>Hakuna kilichopokelewa bado.</translation>
    </message>
    <message id="Receiving stock was not approved.">
        <source></source>
        <translation>Kupokea bidhaa hakukuidhinishwa.</translation>
    </message>
    <message id="Invoiced">
        <source></source>
        <translation>Iliyotozwa</translation>
    </message>
    <message id="Returned">
        <source></source>
        <translation>Iliyorudishwa</translation>
    </message>
    <message id="Balance">
        <source></source>
        <translation>Salio</translation>
    </message>
    <message id="Balance now">
        <source></source>
        <translation>Salio sasa</translation>
    </message>
    <message id="Customer or supplier">
        <source></source>
        <translation>Mteja au msambazaji</translation>
    </message>
    <message id="Expired">
        <source></source>
        <translation>Zimeisha muda</translation>
    </message>
    <message id="Within 30 days">
        <source></source>
        <translation>Ndani ya siku 30</translation>
    </message>
    <message id="Within 90 days">
        <source></source>
        <translation>Ndani ya siku 90</translation>
    </message>
    <message id="Within 180 days">
        <source></source>
        <translation>Ndani ya siku 180</translation>
    </message>
    <message id="Return list">
        <source></source>
        <translation>Orodha ya kurudisha</translation>
    </message>
    <message id="Nothing here">
        <source></source>
        <translation>Hakuna kitu hapa</translation>
    </message>
    <message id="Add expiry dates when you receive purchases and they will be tracked here.">
        <source></source>
        <translation>Weka tarehe za kuisha muda unapopokea manunuzi na zitafuatiliwa hapa.</translation>
    </message>
    <message id="Stock value at cost: ">
        <source></source>
        <translation>Thamani ya bidhaa kwa bei ya kununua: </translation>
    </message>
    <message id="First %1 of %2. The value and the return list cover them all.">
        <source></source>
        <translation>%1 za kwanza kati ya %2. Thamani na orodha ya kurudisha zinazihusu zote.</translation>
    </message>
    <message id="Exp %1  |  Batch %2  |  Qty %3">
        <source></source>
        <translation>Inaisha %1  |  Batch %2  |  Idadi %3</translation>
    </message>
    <message id="Write off">
        <source></source>
        <translation>Futa kwenye hesabu</translation>
    </message>
    <message id="Discount this batch">
        <source></source>
        <translation>Punguza bei ya batch hii</translation>
    </message>
    <message id="Hold for supplier return">
        <source></source>
        <translation>Zuia ili kurudisha kwa msambazaji</translation>
    </message>
    <message id="write-off">
        <source></source>
        <translation>kufuta kwenye hesabu</translation>
    </message>
    <message id="batch prices">
        <source></source>
        <translation>bei za batch</translation>
    </message>
    <message id="Type the medicine name.">
        <source></source>
        <translation>Andika jina la dawa.</translation>
    </message>
    <message id="The retail price cannot be below the wholesale price.">
        <source></source>
        <translation>Bei ya rejareja haiwezi kuwa chini ya bei ya jumla.</translation>
    </message>
    <message id="The dealer price should not be above the wholesale price.">
        <source></source>
        <translation>Bei ya wakala haipaswi kuzidi bei ya jumla.</translation>
    </message>
    <message id="Type the retail price.">
        <source></source>
        <translation>Andika bei ya rejareja.</translation>
    </message>
    <message id="Price change not approved.">
        <source></source>
        <translation>Kubadilisha bei hakukuidhinishwa.</translation>
    </message>
    <message id="Form">
        <source></source>
        <translation>Aina ya dawa</translation>
    </message>
    <message id="Manufacturer">
        <source></source>
        <translation>Mtengenezaji</translation>
    </message>
    <message id="Prices are">
        <source></source>
        <translation>Bei ni</translation>
    </message>
    <message id="Out of stock">
        <source></source>
        <translation>Zimeisha</translation>
    </message>
    <message id="Expiring 90 days">
        <source></source>
        <translation>Zinaisha muda siku 90</translation>
    </message>
    <message id="%1 · stock at cost %2 · at selling price %3">
        <source></source>
        <translation>%1 · bidhaa kwa bei ya kununua %2 · kwa bei ya kuuza %3</translation>
    </message>
    <message id="Type the expiry as YYYY-MM-DD, e.g. 2027-03-31.">
        <source></source>
        <translation>Andika tarehe ya kuisha muda kama YYYY-MM-DD, mf. 2027-03-31.</translation>
    </message>
    <message id="This batch is on hold. Release the hold before changing its number.">
        <source></source>
        <translation>Batch hii imezuiwa. Iachilie kabla ya kubadilisha nambari yake.</translation>
    </message>
    <message id="Generic">
        <source></source>
        <translation>Jenetiki</translation>
    </message>
    <message id="Code">
        <source></source>
        <translation>Msimbo</translation>
    </message>
    <message id="Stock value">
        <source></source>
        <translation>Thamani ya bidhaa</translation>
    </message>
    <message id="Generic: %1">
        <source></source>
        <translation>Jenetiki: %1</translation>
    </message>
    <message id="Code: %1 · Reorder at %2">
        <source></source>
        <translation>Msimbo: %1 · Agiza upya zikifika %2</translation>
    </message>
    <message id="Labels">
        <source></source>
        <translation>Lebo</translation>
    </message>
    <message id="Stock card">
        <source></source>
        <translation>Kadi ya bidhaa</translation>
    </message>
    <message id="No batches yet. Receive stock to add one.">
        <source></source>
        <translation>Bado hakuna batch. Pokea bidhaa ili kuongeza moja.</translation>
    </message>
    <message id="On hold">
        <source></source>
        <translation>Imezuiwa</translation>
    </message>
    <message id="%1 days left">
        <source></source>
        <translation>zimebaki siku %1</translation>
    </message>
    <message id="Cost %1 · Retail %2 · Wholesale %3 · Dealer %4">
        <source></source>
        <translation>Gharama %1 · Rejareja %2 · Jumla %3 · Wakala %4</translation>
    </message>
    <message id="Only medicines with no sales or purchases can be deleted.">
        <source></source>
        <translation>Dawa zinazoweza kufutwa ni zile tu zisizo na mauzo wala manunuzi.</translation>
    </message>
    <message id="Name, generic, code or batch">
        <source></source>
        <translation>Jina, jina la kijenetiki, msimbo au batch</translation>
    </message>
    <message id="Import">
        <source></source>
        <translation>Leta</translation>
    </message>
    <message id="The price list was not imported">
        <source></source>
        <translation>Orodha ya bei haikuingizwa</translation>
    </message>
    <message id="Check before importing">
        <source></source>
        <translation>Kagua kabla ya kuingiza</translation>
    </message>
    <message id="Nothing was imported. Correct these cells in the file and import it again:">
        <source></source>
        <translation>Hakuna kilichoingizwa. Sahihisha visanduku hivi kwenye faili kisha uiingize tena:</translation>
    </message>
    <message id="Nothing is written yet. Importing the file as it is will do this:">
        <source></source>
        <translation>Bado hakuna kilichoandikwa. Kuingiza faili kama ilivyo kutafanya hivi:</translation>
    </message>
    <message id="Row">
        <source></source>
        <translation>Mstari</translation>
    </message>
    <message id="Column">
        <source></source>
        <translation>Safu</translation>
    </message>
    <message id="Why">
        <source></source>
        <translation>Sababu</translation>
    </message>
    <message id="Save list">
        <source></source>
        <translation>Hifadhi orodha</translation>
    </message>
    <message id="Import anyway">
        <source></source>
        <translation>Ingiza hata hivyo</translation>
    </message>
    <message id="Still without a price">
        <source></source>
        <translation>Bado hazina bei</translation>
    </message>
    <message id="Import from Excel">
        <source></source>
        <translation>Leta kutoka Excel</translation>
    </message>
    <message id="Nothing is below its reorder level">
        <source></source>
        <translation>Hakuna kilicho chini ya kiwango chake cha kuagiza upya</translation>
    </message>
    <message id="Print at most %1 labels at a time.">
        <source></source>
        <translation>Chapisha lebo zisizozidi %1 kwa wakati mmoja.</translation>
    </message>
    <message id="Nothing needs ordering. Set reorder levels on medicines, or sell for a few days first.">
        <source></source>
        <translation>Hakuna kinachohitaji kuagizwa. Weka viwango vya kuagiza upya kwa dawa, au uza kwa siku chache kwanza.</translation>
    </message>
    <message id="Sold (%1 d)">
        <source></source>
        <translation>Mauzo (siku %1)</translation>
    </message>
    <message id="Lasts">
        <source></source>
        <translation>Zitadumu</translation>
    </message>
    <message id="No sales">
        <source></source>
        <translation>Hakuna mauzo</translation>
    </message>
    <message id="Order">
        <source></source>
        <translation>Agiza</translation>
    </message>
    <message id="Best supplier">
        <source></source>
        <translation>Msambazaji bora</translation>
    </message>
    <message id="Lowest cost">
        <source></source>
        <translation>Bei nafuu</translation>
    </message>
    <message id="Nothing to order: every ticked quantity is 0.">
        <source></source>
        <translation>Hakuna cha kuagiza: kila idadi iliyochaguliwa ni 0.</translation>
    </message>
    <message id="Created %1. Open Purchase Orders to send or receive them.">
        <source></source>
        <translation>Oda %1 zimetengenezwa. Fungua Oda za Ununuzi kuzituma au kuzipokea.</translation>
    </message>
    <message id="%1 days">
        <source></source>
        <translation>siku %1</translation>
    </message>
    <message id="How much to order, from whom, based on what actually sells. Shortest-lasting first.">
        <source></source>
        <translation>Kiasi cha kuagiza, kutoka kwa nani, kulingana na kinachouzwa kweli. Zinazoisha mapema kwanza.</translation>
    </message>
    <message id="Sales period">
        <source></source>
        <translation>Kipindi cha mauzo</translation>
    </message>
    <message id="Supplier lead time">
        <source></source>
        <translation>Muda wa kuleta</translation>
    </message>
    <message id="Keep stock for">
        <source></source>
        <translation>Weka bidhaa za</translation>
    </message>
    <message id="Create orders (%1)">
        <source></source>
        <translation>Tengeneza oda (%1)</translation>
    </message>
    <message id="Selected order value: %1. One purchase order is made per supplier.">
        <source></source>
        <translation>Thamani ya oda zilizochaguliwa: %1. Oda moja ya ununuzi hutengenezwa kwa kila msambazaji.</translation>
    </message>
    <message id="Purchase">
        <source></source>
        <translation>Ununuzi</translation>
    </message>
    <message id="Sale">
        <source></source>
        <translation>Mauzo</translation>
    </message>
    <message id="Customer return">
        <source></source>
        <translation>Rejesho la mteja</translation>
    </message>
    <message id="Adjustment">
        <source></source>
        <translation>Marekebisho</translation>
    </message>
    <message id="Price-list import">
        <source></source>
        <translation>Uingizaji wa orodha ya bei</translation>
    </message>
    <message id="Opening stock">
        <source></source>
        <translation>Bidhaa za mwanzo</translation>
    </message>
    <message id="In">
        <source></source>
        <translation>Kuingia</translation>
    </message>
    <message id="Out">
        <source></source>
        <translation>Kutoka</translation>
    </message>
    <message id="No movements yet.">
        <source></source>
        <translation>Bado hakuna mwendo wowote.</translation>
    </message>
    <message id="Customer / supplier">
        <source></source>
        <translation>Mteja / msambazaji</translation>
    </message>
    <message id="All batches">
        <source></source>
        <translation>Batch zote</translation>
    </message>
    <message id="Choose a medicine to see its stock card.">
        <source></source>
        <translation>Chagua dawa ili kuona kadi yake ya bidhaa.</translation>
    </message>
    <message id="Every movement of a medicine with a running balance: purchases, sales, returns and adjustments.">
        <source></source>
        <translation>Kila mwendo wa dawa pamoja na salio linaloendelea: manunuzi, mauzo, marejesho na marekebisho.</translation>
    </message>
    <message id="Enter the quantity counted: a number of 0 or more.">
        <source></source>
        <translation>Weka idadi iliyohesabiwa: nambari ya 0 au zaidi.</translation>
    </message>
    <message id="No batches match.">
        <source></source>
        <translation>Hakuna batch inayolingana.</translation>
    </message>
    <message id="Batch %1  |  Exp %2">
        <source></source>
        <translation>Batch %1  |  Inaisha %2</translation>
    </message>
    <message id="On record">
        <source></source>
        <translation>Kwenye kumbukumbu</translation>
    </message>
    <message id="No adjustments yet">
        <source></source>
        <translation>Bado hakuna marekebisho</translation>
    </message>
    <message id="Count">
        <source></source>
        <translation>Hesabu</translation>
    </message>
    <message id="History">
        <source></source>
        <translation>Historia</translation>
    </message>
    <message id="Double-click a batch to enter what is on the shelf.">
        <source></source>
        <translation>Bofya batch mara mbili kuweka kilicho kwenye rafu.</translation>
    </message>
    <message id="Set a batch to what is really on the shelf; every change is kept.">
        <source></source>
        <translation>Weka batch kulingana na kilicho kwenye rafu kweli; kila badiliko huhifadhiwa.</translation>
    </message>
    <message id="Counted on shelf">
        <source></source>
        <translation>Zilizohesabiwa kwenye rafu</translation>
    </message>
    <message id="Enter a pack name, more than 1 unit and a price.">
        <source></source>
        <translation>Weka jina la kifurushi, vipande zaidi ya 1 na bei.</translation>
    </message>
    <message id="Enter the units in each pack: a whole number from 2 to 10,000.">
        <source></source>
        <translation>Weka vipande vya kila kifurushi: nambari kamili kuanzia 2 hadi 10,000.</translation>
    </message>
    <message id="Enter a markup of at most 10,000%.">
        <source></source>
        <translation>Weka nyongeza isiyozidi 10,000%.</translation>
    </message>
    <message id="Keep stock in the smallest unit you sell, usually one tablet. Add packs here, then choose the pack at the till.">
        <source></source>
        <translation>Weka bidhaa kwa kipimo kidogo zaidi unachouza, kwa kawaida kidonge kimoja. Ongeza vifurushi hapa, kisha uchague kifurushi kwenye kaunta.</translation>
    </message>
    <message id="Packs and Tablets">
        <source></source>
        <translation>Vifurushi na Vidonge</translation>
    </message>
    <message id="No packs yet.">
        <source></source>
        <translation>Bado hakuna vifurushi.</translation>
    </message>
    <message id="Pack">
        <source></source>
        <translation>Kifurushi</translation>
    </message>
    <message id="Units">
        <source></source>
        <translation>Vipande</translation>
    </message>
    <message id="Pack price">
        <source></source>
        <translation>Bei ya kifurushi</translation>
    </message>
    <message id="Pack name">
        <source></source>
        <translation>Jina la kifurushi</translation>
    </message>
    <message id="Units in pack">
        <source></source>
        <translation>Vipande kwenye kifurushi</translation>
    </message>
    <message id="Add pack">
        <source></source>
        <translation>Ongeza kifurushi</translation>
    </message>
    <message id="My stock was counted in packs: convert to single units">
        <source></source>
        <translation>Bidhaa zangu zilihesabiwa kwa vifurushi: badilisha kuwa vipande kimoja kimoja</translation>
    </message>
    <message id="%1: the stock was converted to single units already.">
        <source></source>
        <translation>%1: bidhaa zilishabadilishwa kuwa vipande kimoja kimoja.</translation>
    </message>
    <message id="Markup on cost (%)">
        <source></source>
        <translation>Nyongeza juu ya gharama (%)</translation>
    </message>
    <message id="No rounding">
        <source></source>
        <translation>Bila kupandisha</translation>
    </message>
    <message id="Only medicines without a price">
        <source></source>
        <translation>Dawa zisizo na bei pekee</translation>
    </message>
    <message id="Round up to nearest">
        <source></source>
        <translation>Pandisha hadi kiwango cha karibu</translation>
    </message>
    <message id="Update prices">
        <source></source>
        <translation>Sasisha bei</translation>
    </message>
    <message id="Batches without a cost price are never priced here. Wholesale and dealer prices stay as they are.">
        <source></source>
        <translation>Batch zisizo na bei ya kununua haziwekewi bei hapa. Bei za jumla na za wakala hubaki kama zilivyo.</translation>
    </message>
    <message id="Set the retail price of many batches to their cost plus a markup.">
        <source></source>
        <translation>Weka bei ya rejareja ya batch nyingi kuwa gharama yake pamoja na nyongeza.</translation>
    </message>
    <message id="No batches with a cost price to update.">
        <source></source>
        <translation>Hakuna batch zenye bei ya kununua za kusasisha.</translation>
    </message>
    <message id="No batches on hold. A batch on hold disappears from the till until you release it.">
        <source></source>
        <translation>Hakuna batch zilizozuiwa. Batch iliyozuiwa haionekani kwenye kaunta hadi uiachilie.</translation>
    </message>
    <message id="Release">
        <source></source>
        <translation>Achilia</translation>
    </message>
    <message id="Hold batch">
        <source></source>
        <translation>Zuia batch</translation>
    </message>
    <message id="Batches kept out of sale: recalls and quarantine.">
        <source></source>
        <translation>Batch zilizozuiwa kuuzwa: zilizorejeshwa na zilizotengwa.</translation>
    </message>
    <message id="Circular or reference">
        <source></source>
        <translation>Waraka au marejeo</translation>
    </message>
    <message id="This batch is on hold already.">
        <source></source>
        <translation>Batch hii tayari imezuiwa.</translation>
    </message>
    <message id="No purchases of this medicine yet.">
        <source></source>
        <translation>Bado hakuna manunuzi ya dawa hii.</translation>
    </message>
    <message id="Last price">
        <source></source>
        <translation>Bei ya mwisho</translation>
    </message>
    <message id="Lowest">
        <source></source>
        <translation>Chini zaidi</translation>
    </message>
    <message id="Highest">
        <source></source>
        <translation>Juu zaidi</translation>
    </message>
    <message id="Times bought">
        <source></source>
        <translation>Mara zilizonunuliwa</translation>
    </message>
    <message id="Units bought">
        <source></source>
        <translation>Vipande vilivyonunuliwa</translation>
    </message>
    <message id="Last bought">
        <source></source>
        <translation>Ilinunuliwa mwisho</translation>
    </message>
    <message id="Choose a medicine to compare suppliers.">
        <source></source>
        <translation>Chagua dawa ili kulinganisha wasambazaji.</translation>
    </message>
    <message id="Cheapest last price for %1">
        <source></source>
        <translation>Bei nafuu zaidi ya mwisho ya %1</translation>
    </message>
    <message id="Compare what each supplier charged for the same medicine before you order.">
        <source></source>
        <translation>Linganisha bei ya kila msambazaji kwa dawa ile ile kabla ya kuagiza.</translation>
    </message>
    <message id="Enter the credit note value: what the supplier credits, 0 for nothing.">
        <source></source>
        <translation>Weka thamani ya hati ya salio: kiasi anachokupa msambazaji, 0 kama hakuna.</translation>
    </message>
    <message id="The credit note value cannot be below 0: a credit lowers what you owe.">
        <source></source>
        <translation>Thamani ya hati ya salio haiwezi kuwa chini ya 0: salio hupunguza unachodaiwa.</translation>
    </message>
    <message id="Tick the batches first.">
        <source></source>
        <translation>Chagua batch kwanza.</translation>
    </message>
    <message id="How it was disposed of">
        <source></source>
        <translation>Jinsi ilivyotupwa</translation>
    </message>
    <message id="Supplier credit note number / remarks">
        <source></source>
        <translation>Nambari ya hati ya salio ya msambazaji / maelezo</translation>
    </message>
    <message id="Witness, certificate number or remarks">
        <source></source>
        <translation>Shahidi, nambari ya cheti au maelezo</translation>
    </message>
    <message id="Recalled / held">
        <source></source>
        <translation>Imezuiwa</translation>
    </message>
    <message id="From supplier">
        <source></source>
        <translation>Msambazaji</translation>
    </message>
    <message id="No expired or recalled stock. Well done.">
        <source></source>
        <translation>Hakuna bidhaa zilizoisha muda wala zilizorejeshwa. Hongera.</translation>
    </message>
    <message id="Include expiring in 90 days">
        <source></source>
        <translation>Zinazoisha siku 90</translation>
    </message>
    <message id="Return to supplier (%1)">
        <source></source>
        <translation>Rudisha (%1)</translation>
    </message>
    <message id="Selected value at cost: ">
        <source></source>
        <translation>Thamani iliyochaguliwa kwa bei ya kununua: </translation>
    </message>
    <message id="Expired &amp; Recalled Stock">
        <source></source>
        <translation>Zilizoisha na Zilizorejeshwa</translation>
    </message>
    <message id="Return batches to suppliers for credit, or write them off with a disposal record.">
        <source></source>
        <translation>Rudisha batch kwa wasambazaji upate salio, au zifute kwenye hesabu kwa rekodi ya utupaji.</translation>
    </message>
    <message id="Return %1 batch(es) to supplier">
        <source></source>
        <translation>Rudisha batch %1 kwa msambazaji</translation>
    </message>
    <message id="Write off %1 batch(es)">
        <source></source>
        <translation>Futa batch %1 kwenye hesabu</translation>
    </message>
    <message id="The computer's clock says %1, earlier than the last %2 recorded (%3). Sales made now would be dated before it. Set the computer's date and time right before selling.">
        <source></source>
        <translation>Saa ya kompyuta inasema %1, kabla ya %2 ya mwisho iliyorekodiwa (%3). Mauzo yatakayofanywa sasa yatapewa tarehe ya kabla yake. Rekebisha tarehe na saa ya kompyuta kabla ya kuuza.</translation>
    </message>
    <message id="The computer's clock says %1, %2 days after the till was last opened (%3). If that is not right, set the computer's date and time right before selling.">
        <source></source>
        <translation>Saa ya kompyuta inasema %1, siku %2 baada ya kaunta kufunguliwa mara ya mwisho (%3). Kama si sahihi, rekebisha tarehe na saa ya kompyuta kabla ya kuuza.</translation>
    </message>
    <message id="The file &quot;%1&quot; beside the database does not belong to it: it comes from another database or from an older moment of this one. Tillora did not use it and kept it in &quot;%2&quot;. Restore a daily copy or a backup file, or start Tillora again to open the database without it.">
        <source></source>
        <translation>Faili &quot;%1&quot; iliyo kando ya hifadhidata si yake: inatoka kwenye hifadhidata nyingine au kwenye wakati wa zamani wa hii. Tillora haikuitumia na imeiweka kwenye &quot;%2&quot;. Rejesha nakala ya kila siku au faili ya nakala rudufu, au anzisha Tillora tena kufungua hifadhidata bila faili hiyo.</translation>
    </message>
    <message id="The file &quot;%1&quot; beside the database is damaged: the changes saved in it cannot all be read. Tillora did not use it and kept it in &quot;%2&quot;. Restore a daily copy or a backup file, or start Tillora again to open the database without it.">
        <source></source>
        <translation>Faili &quot;%1&quot; iliyo kando ya hifadhidata imeharibika: mabadiliko yaliyohifadhiwa ndani yake hayawezi kusomwa yote. Tillora haikuitumia na imeiweka kwenye &quot;%2&quot;. Rejesha nakala ya kila siku au faili ya nakala rudufu, au anzisha Tillora tena kufungua hifadhidata bila faili hiyo.</translation>
    </message>
    <message id="The database file &quot;%1&quot; is damaged (%3). A copy of it is kept in &quot;%2&quot;. Restore a daily copy or a backup file.">
        <source></source>
        <translation>Faili ya hifadhidata &quot;%1&quot; imeharibika (%3). Nakala yake imewekwa kwenye &quot;%2&quot;. Rejesha nakala ya kila siku au faili ya nakala rudufu.</translation>
    </message>
    <message id="The database on this computer is damaged. Restore a daily copy or a backup file in Backup &amp; Restore.">
        <source></source>
        <translation>Hifadhidata kwenye kompyuta hii imeharibika. Rejesha nakala ya kila siku au faili ya nakala rudufu kwenye Nakala Rudufu na Kurejesha.</translation>
    </message>
    <message id="Insurance">
        <source></source>
        <translation>Bima</translation>
    </message>
    <message id="%1 would owe %2, above the credit limit of %3. Take more payment or raise the limit in Credit Control.">
        <source></source>
        <translation>%1 angedaiwa %2, zaidi ya kikomo cha mkopo cha %3. Pokea malipo zaidi au ongeza kikomo katika Udhibiti wa Mikopo.</translation>
    </message>
    <message id="%1 failed: %2">
        <source></source>
        <translation>Imeshindikana — %1: %2</translation>
    </message>
    <message id="%1 failed.">
        <source></source>
        <translation>Imeshindikana — %1.</translation>
    </message>
    <message id="Give %1 change?">
        <source></source>
        <translation>Toa chenji %1?</translation>
    </message>
    <message id="The amount received is %1 for a sale of %2. Check the amount before completing.">
        <source></source>
        <translation>Kiasi kilichopokelewa ni %1 kwa mauzo ya %2. Kagua kiasi kabla ya kumaliza.</translation>
    </message>
    <message id="Yes, complete">
        <source></source>
        <translation>Ndiyo, maliza</translation>
    </message>
    <message id="Queuing the sale for eTIMS">
        <source></source>
        <translation>Kupanga mauzo kwa eTIMS</translation>
    </message>
    <message id="Opening the drawer">
        <source></source>
        <translation>Kufungua droo</translation>
    </message>
    <message id="The customer display">
        <source></source>
        <translation>Skrini ya mteja</translation>
    </message>
    <message id="The sale-saved dialog">
        <source></source>
        <translation>Dirisha la mauzo yaliyohifadhiwa</translation>
    </message>
    <message id="No shift is open. Open one in Shift Handover (Ctrl+K, then type Shift Handover) with the drawer's opening float, then complete the sale.">
        <source></source>
        <translation>Hakuna zamu iliyofunguliwa. Fungua moja katika Makabidhiano ya Zamu (Ctrl+K, kisha andika Shift Handover) ukiweka pesa za kuanzia droo, kisha kamilisha mauzo.</translation>
    </message>
    <message id="Today's Z report has been run">
        <source></source>
        <translation>Ripoti ya Z ya leo imeshatolewa</translation>
    </message>
    <message id="Reopen the day to take this sale? Run Day End again before closing, so its total covers every sale.">
        <source></source>
        <translation>Fungua siku tena ili kupokea mauzo haya? Endesha Mwisho wa Siku tena kabla ya kufunga, ili jumla yake ijumuishe kila mauzo.</translation>
    </message>
    <message id="Start the next day, %1, with this sale? It counts in that day's Day End; today's closed total stays as it is.">
        <source></source>
        <translation>Anza siku inayofuata, %1, kwa mauzo haya? Yatahesabiwa katika Mwisho wa Siku wa siku hiyo; jumla iliyofungwa ya leo inabaki ilivyo.</translation>
    </message>
    <message id="Controlled medicine: prescription and DDA details">
        <source></source>
        <translation>Dawa inayodhibitiwa: agizo la daktari na maelezo ya DDA</translation>
    </message>
    <message id="Prescription-only medicine">
        <source></source>
        <translation>Dawa ya agizo la daktari pekee</translation>
    </message>
    <message id="Record and continue">
        <source></source>
        <translation>Rekodi na uendelee</translation>
    </message>
    <message id="Sale %1 is saved">
        <source></source>
        <translation>Mauzo %1 yamehifadhiwa</translation>
    </message>
    <message id="Its prescription register rows and points used could not be written: %1">
        <source></source>
        <translation>Safu zake za rejista ya maagizo na pointi zilizotumika hazikuweza kuandikwa: %1</translation>
    </message>
    <message id="Sale %1: the register rows were not written. Record them in the registers.">
        <source></source>
        <translation>Mauzo %1: safu za rejista hazikuandikwa. Ziandike kwenye rejista.</translation>
    </message>
    <message id="The sale being completed when Tillora stopped was not saved.">
        <source></source>
        <translation>Mauzo yaliyokuwa yakimalizwa Tillora iliposimama hayakuhifadhiwa.</translation>
    </message>
    <message id="Sale %1 (%2) was saved at %3">
        <source></source>
        <translation>Mauzo %1 (%2) yalihifadhiwa saa %3</translation>
    </message>
    <message id="Tillora stopped before it showed this sale as saved. Do not ring it up again.">
        <source></source>
        <translation>Tillora ilisimama kabla ya kuonyesha kwamba mauzo haya yamehifadhiwa. Usiyauze tena.</translation>
    </message>
    <message id="Phone, e.g. 0712 345 678">
        <source></source>
        <translation>Simu, mf. 0712 345 678</translation>
    </message>
    <message id="Allergies (type &quot;None&quot; if none)">
        <source></source>
        <translation>Mzio (andika &quot;Hakuna&quot; kama hana)</translation>
    </message>
    <message id="Retail customer">
        <source></source>
        <translation>Mteja wa rejareja</translation>
    </message>
    <message id="Sale held. Press Ctrl+R to bring it back.">
        <source></source>
        <translation>Mauzo yameshikiliwa. Bonyeza Ctrl+R kuyarudisha.</translation>
    </message>
    <message id="No held sales.">
        <source></source>
        <translation>Hakuna mauzo yaliyoshikiliwa.</translation>
    </message>
    <message id="No answer yet. Check the M-Pesa message before completing.">
        <source></source>
        <translation>Bado hakuna jibu. Kagua ujumbe wa M-Pesa kabla ya kumaliza.</translation>
    </message>
    <message id="The customer cancelled or the payment failed.">
        <source></source>
        <translation>Mteja ameghairi au malipo yameshindikana.</translation>
    </message>
    <message id="M-Pesa payment of %1 received, but its payment row was removed. Add the M-Pesa row again with the reference %2.">
        <source></source>
        <translation>Malipo ya M-Pesa ya %1 yamepokelewa, lakini safu yake ya malipo iliondolewa. Ongeza safu ya M-Pesa tena yenye kumbukumbu %2.</translation>
    </message>
    <message id="M-Pesa payment of %1 received.">
        <source></source>
        <translation>Malipo ya M-Pesa ya %1 yamepokelewa.</translation>
    </message>
    <message id="No sale yet on this till.">
        <source></source>
        <translation>Bado hakuna mauzo kwenye kaunta hii.</translation>
    </message>
    <message id="Walk-in customer · type a name or phone">
        <source></source>
        <translation>Mteja wa kupita · andika jina au simu</translation>
    </message>
    <message id="Prices">
        <source></source>
        <translation>Bei</translation>
    </message>
    <message id="Drawer">
        <source></source>
        <translation>Droo</translation>
    </message>
    <message id="Recall">
        <source></source>
        <translation>Yaliyoshikiliwa</translation>
    </message>
    <message id="Hold">
        <source></source>
        <translation>Shikilia</translation>
    </message>
    <message id="Clear">
        <source></source>
        <translation>Futa</translation>
    </message>
    <message id="Clear this sale?">
        <source></source>
        <translation>Futa mauzo haya?</translation>
    </message>
    <message id="All items will be removed.">
        <source></source>
        <translation>Bidhaa zote zitaondolewa.</translation>
    </message>
    <message id="Scan or search to add medicines">
        <source></source>
        <translation>Skani au tafuta ili kuongeza dawa</translation>
    </message>
    <message id="Line discounts">
        <source></source>
        <translation>Punguzo za bidhaa</translation>
    </message>
    <message id="Bill discount">
        <source></source>
        <translation>Punguzo la jumla</translation>
    </message>
    <message id="TOTAL">
        <source></source>
        <translation>JUMLA</translation>
    </message>
    <message id="Complete sale  (F10)">
        <source></source>
        <translation>Maliza mauzo  (F10)</translation>
    </message>
    <message id="Enter adds the best match · Double-click a row · Esc clears · F8 hold · Ctrl+R recall · Ctrl+N new customer · Ctrl +/- quantity · F10 complete">
        <source></source>
        <translation>Enter huongeza inayolingana zaidi · Bofya safu mara mbili · Esc husafisha · F8 shikilia · Ctrl+R rudisha · Ctrl+N mteja mpya · Ctrl +/- idadi · F10 maliza</translation>
    </message>
    <message id="Scan a barcode or type a medicine, generic or code, then Enter">
        <source></source>
        <translation>Skani msimbopau au andika dawa, jina la kijenetiki au msimbo, kisha Enter</translation>
    </message>
    <message id="Best sellers">
        <source></source>
        <translation>Zinazouzwa zaidi</translation>
    </message>
    <message id="Sale · %1">
        <source></source>
        <translation>Mauzo · %1</translation>
    </message>
    <message id="Remove the flagged medicine before completing this sale.">
        <source></source>
        <translation>Ondoa dawa iliyowekewa alama kabla ya kumaliza mauzo haya.</translation>
    </message>
    <message id="Conditions">
        <source></source>
        <translation>Magonjwa</translation>
    </message>
    <message id="Credit left">
        <source></source>
        <translation>Mkopo uliobaki</translation>
    </message>
    <message id="points used">
        <source></source>
        <translation>pointi zilizotumika</translation>
    </message>
    <message id="Use points">
        <source></source>
        <translation>Tumia pointi</translation>
    </message>
    <message id="Points to use">
        <source></source>
        <translation>Pointi za kutumia</translation>
    </message>
    <message id="%1 discount applied.">
        <source></source>
        <translation>Punguzo la %1 limewekwa.</translation>
    </message>
    <message id="Enter points you have, worth no more than the sale.">
        <source></source>
        <translation>Weka pointi ulizonazo, zisizozidi thamani ya mauzo.</translation>
    </message>
    <message id="Single units">
        <source></source>
        <translation>Vipande kimoja kimoja</translation>
    </message>
    <message id="How many">
        <source></source>
        <translation>Ngapi</translation>
    </message>
    <message id="Allergy warning">
        <source></source>
        <translation>Onyo la mzio</translation>
    </message>
    <message id="Pharmacist confirms">
        <source></source>
        <translation>Mfamasia anathibitisha</translation>
    </message>
    <message id="Do not sell">
        <source></source>
        <translation>Usiuze</translation>
    </message>
    <message id="this customer">
        <source></source>
        <translation>mteja huyu</translation>
    </message>
    <message id="this medicine">
        <source></source>
        <translation>dawa hii</translation>
    </message>
    <message id="Allergy check failed">
        <source></source>
        <translation>Ukaguzi wa mzio umeshindikana</translation>
    </message>
    <message id="The allergies of %1 could not be checked against %2. The pharmacist must decide.">
        <source></source>
        <translation>Mzio wa %1 haukuweza kukaguliwa dhidi ya %2. Mfamasia lazima aamue.</translation>
    </message>
    <message id="Sell %1 as">
        <source></source>
        <translation>Uza %1 kama</translation>
    </message>
    <message id="Use">
        <source></source>
        <translation>Tumia</translation>
    </message>
    <message id="Only %1 of %2 is on the register. Record the receipt first: buy it in through New Purchase (F6) or Receive Order, or add a &quot;Received&quot; entry in Controlled Drugs (DDA).">
        <source></source>
        <translation>Ni %1 tu ya %2 iliyo kwenye rejista. Rekodi upokeaji kwanza: inunue kupitia Ununuzi Mpya (F6) au Pokea Oda, au ongeza ingizo la &quot;Received&quot; katika Dawa Zinazodhibitiwa (DDA).</translation>
    </message>
    <message id="Retail prices">
        <source></source>
        <translation>Bei za rejareja</translation>
    </message>
    <message id="&quot;%1&quot; is not a number. Enter a number for %2.">
        <source></source>
        <translation>&quot;%1&quot; si nambari. Weka nambari kwa %2.</translation>
    </message>
    <message id="Enter a number for %1.">
        <source></source>
        <translation>Weka nambari kwa %1.</translation>
    </message>
    <message id="Could not save %1: %2">
        <source></source>
        <translation>Imeshindwa kuhifadhi %1: %2</translation>
    </message>
    <message id="Could not write %1: %2">
        <source></source>
        <translation>Imeshindwa kuandika %1: %2</translation>
    </message>
    <message id="The temporary folder %1 cannot be used.">
        <source></source>
        <translation>Folda ya muda %1 haiwezi kutumika.</translation>
    </message>
    <message id="Could not make the folder %1.">
        <source></source>
        <translation>Imeshindwa kutengeneza folda %1.</translation>
    </message>
    <message id="Could not write %1: a sheet holds at most %2 rows.">
        <source></source>
        <translation>Imeshindwa kuandika %1: karatasi moja hubeba safu %2 tu.</translation>
    </message>
    <message id="Could not write %1.">
        <source></source>
        <translation>Imeshindwa kuandika %1.</translation>
    </message>
    <message id="The font file %1 could not be read.">
        <source></source>
        <translation>Faili ya fonti %1 haikuweza kusomwa.</translation>
    </message>
    <message id="The font file %1 is not a font.">
        <source></source>
        <translation>Faili %1 si fonti.</translation>
    </message>
    <message id="Could not write the PDF %1.">
        <source></source>
        <translation>Imeshindwa kuandika PDF %1.</translation>
    </message>
    <message id="status: Open">
        <source></source>
        <translation>Wazi</translation>
    </message>
    <message id="The invoice could not be written to %1.">
        <source></source>
        <translation>Ankara haikuweza kuandikwa kwenye %1.</translation>
    </message>
    <message id="Desktop Pharmacy POS">
        <source></source>
        <translation>Mfumo wa Mauzo wa Duka la Dawa</translation>
    </message>
    <message id="Every sale, batch and shilling of your pharmacy in one place.">
        <source></source>
        <translation>Kila mauzo, kila batch na kila shilingi ya duka lako la dawa mahali pamoja.</translation>
    </message>
    <message id="Fast till with barcode scanner, split M-Pesa and cash payments, and receipts">
        <source></source>
        <translation>Kaunta ya haraka yenye skana ya barcode, malipo ya M-Pesa na taslimu kwa pamoja, na risiti</translation>
    </message>
    <message id="3,500+ Kenyan medicines ready in every new account">
        <source></source>
        <translation>Dawa zaidi ya 3,500 za Kenya tayari katika kila akaunti mpya</translation>
    </message>
    <message id="Batches, expiry (FEFO), recalls, DDA and prescription registers">
        <source></source>
        <translation>Batch, tarehe za kuisha (FEFO), urejeshaji, rejista za DDA na za maagizo</translation>
    </message>
    <message id="Works fully offline. Your data never leaves this computer">
        <source></source>
        <translation>Inafanya kazi bila mtandao kabisa. Data yako haiondoki kwenye kompyuta hii</translation>
    </message>
    <message id="Powered by %1 · %2 · %3">
        <source></source>
        <translation>Imeletwa na %1 · %2 · %3</translation>
    </message>
    <message id="Find a screen or medicine">
        <source></source>
        <translation>Tafuta skrini au dawa</translation>
    </message>
    <message id="In stock: %1">
        <source></source>
        <translation>Zilizopo: %1</translation>
    </message>
    <message id="Account">
        <source></source>
        <translation>Akaunti</translation>
    </message>
    <message id="Lock screen">
        <source></source>
        <translation>Funga skrini</translation>
    </message>
    <message id="Switch to light theme">
        <source></source>
        <translation>Badilisha kwa mandhari angavu</translation>
    </message>
    <message id="Switch to dark theme">
        <source></source>
        <translation>Badilisha kwa mandhari meusi</translation>
    </message>
    <message id="Show menu (Ctrl+B)">
        <source></source>
        <translation>Onyesha menyu (Ctrl+B)</translation>
    </message>
    <message id="Hide menu (Ctrl+B)">
        <source></source>
        <translation>Ficha menyu (Ctrl+B)</translation>
    </message>
    <message id="Nothing matches.">
        <source></source>
        <translation>Hakuna kinacholingana.</translation>
    </message>
    <message id="Show password">
        <source></source>
        <translation>Onyesha nenosiri</translation>
    </message>
    <message id="Forgot password?">
        <source></source>
        <translation>Umesahau nenosiri?</translation>
    </message>
    <message id="Device ID: %1">
        <source></source>
        <translation>Nambari ya kifaa: %1</translation>
    </message>
    <message id="Create your account">
        <source></source>
        <translation>Fungua akaunti yako</translation>
    </message>
    <message id="Welcome back">
        <source></source>
        <translation>Karibu tena</translation>
    </message>
    <message id="Then set up your pharmacy.">
        <source></source>
        <translation>Kisha weka taarifa za duka lako la dawa.</translation>
    </message>
    <message id="Sign in to your pharmacy">
        <source></source>
        <translation>Ingia kwenye duka lako la dawa</translation>
    </message>
    <message id="Password (at least 6 characters)">
        <source></source>
        <translation>Nenosiri (angalau herufi 6)</translation>
    </message>
    <message id="I already have an account">
        <source></source>
        <translation>Tayari nina akaunti</translation>
    </message>
    <message id="Create a new account">
        <source></source>
        <translation>Fungua akaunti mpya</translation>
    </message>
    <message id="Please wait…">
        <source></source>
        <translation>Tafadhali subiri…</translation>
    </message>
    <message id="Create account">
        <source></source>
        <translation>Fungua akaunti</translation>
    </message>
    <message id="Sign in">
        <source></source>
        <translation>Ingia</translation>
    </message>
    <message id="Hide password">
        <source></source>
        <translation>Ficha nenosiri</translation>
    </message>
    <message id="Please type your name.">
        <source></source>
        <translation>Tafadhali andika jina lako.</translation>
    </message>
    <message id="The search could not be run: %1">
        <source></source>
        <translation>Utafutaji haukuweza kufanyika: %1</translation>
    </message>
    <message id="&quot;%1&quot; is not an amount. Enter the %2 in figures, such as 1,000 or 500.">
        <source></source>
        <translation>&quot;%1&quot; si kiasi. Weka %2 kwa tarakimu, kama 1,000 au 500.</translation>
    </message>
    <message id="The %1 cannot be below zero.">
        <source></source>
        <translation>%1 haiwezi kuwa chini ya sifuri.</translation>
    </message>
    <message id="%1 was closed meanwhile. Close the day again to replace that closing.">
        <source></source>
        <translation>%1 imefungwa wakati huo huo. Funga siku tena ili kubadilisha ufungaji huo.</translation>
    </message>
    <message id="&quot;%1&quot; is not an amount. Enter the amount in figures, such as 1,200 or 1200.50.">
        <source></source>
        <translation>&quot;%1&quot; si kiasi. Weka kiasi kwa tarakimu, kama 1,200 au 1200.50.</translation>
    </message>
    <message id="Enter the amount.">
        <source></source>
        <translation>Weka kiasi.</translation>
    </message>
    <message id="Income">
        <source></source>
        <translation>Mapato</translation>
    </message>
    <message id="Paid for, e.g. Rent November">
        <source></source>
        <translation>Imelipiwa, mf. Kodi ya Novemba</translation>
    </message>
    <message id="Pick a day">
        <source></source>
        <translation>Chagua siku</translation>
    </message>
    <message id="&quot;%1&quot; is not a number. Type the %2 in figures.">
        <source></source>
        <translation>&quot;%1&quot; si nambari. Andika %2 kwa tarakimu.</translation>
    </message>
    <message id="Enter the %1.">
        <source></source>
        <translation>Weka %1.</translation>
    </message>
    <message id="Choose a scan of type %1.">
        <source></source>
        <translation>Chagua picha ya aina %1.</translation>
    </message>
    <message id="The scan is larger than %1 MB. Scan it at a lower resolution.">
        <source></source>
        <translation>Picha ni kubwa kuliko MB %1. Iskani kwa ubora wa chini zaidi.</translation>
    </message>
    <message id="Total: %1">
        <source></source>
        <translation>Jumla: %1</translation>
    </message>
    <message id="%1: enter batch, expiry, cost and selling price.">
        <source></source>
        <translation>%1: weka batch, tarehe ya kuisha, gharama na bei ya kuuza.</translation>
    </message>
    <message id="%1: a delivery of more than 10,000,000 is not taken.">
        <source></source>
        <translation>%1: mzigo wa zaidi ya 10,000,000 haupokelewi.</translation>
    </message>
    <message id="%1: the cost %2.">
        <source></source>
        <translation>%1: gharama %2.</translation>
    </message>
    <message id="%1: the selling price %2.">
        <source></source>
        <translation>%1: bei ya kuuza %2.</translation>
    </message>
    <message id="Enter what was delivered.">
        <source></source>
        <translation>Weka kilicholetwa.</translation>
    </message>
    <message id="%1  ·  Ordered %2">
        <source></source>
        <translation>%1  ·  Kilichoagizwa %2</translation>
    </message>
    <message id="Purchase %1 saved. Stock is updated. The rest is on %2.">
        <source></source>
        <translation>Ununuzi %1 umehifadhiwa. Bidhaa zimesasishwa. Zilizobaki ziko kwenye %2.</translation>
    </message>
    <message id="The %1 &quot;%2&quot; is not a number.">
        <source></source>
        <translation>%1 &quot;%2&quot; si nambari.</translation>
    </message>
    <message id="The retail price (%1) cannot be below the wholesale price (%2).">
        <source></source>
        <translation>Bei ya rejareja (%1) haiwezi kuwa chini ya bei ya jumla (%2).</translation>
    </message>
    <message id="The dealer price (%1) should not be above the wholesale price (%2).">
        <source></source>
        <translation>Bei ya wakala (%1) isizidi bei ya jumla (%2).</translation>
    </message>
    <message id="Another batch of this medicine already has the number &quot;%1&quot;.">
        <source></source>
        <translation>Batch nyingine ya dawa hii tayari ina nambari &quot;%1&quot;.</translation>
    </message>
    <message id="%1 is too large to import (at most 32 MB).">
        <source></source>
        <translation>%1 ni kubwa mno kuingizwa (MB 32 zaidi).</translation>
    </message>
    <message id="Could not open %1.">
        <source></source>
        <translation>Imeshindwa kufungua %1.</translation>
    </message>
    <message id="Count correction">
        <source></source>
        <translation>Marekebisho ya hesabu</translation>
    </message>
    <message id="On record: %1">
        <source></source>
        <translation>Kwenye kumbukumbu: %1</translation>
    </message>
    <message id="On record: %1  |  Batch %2">
        <source></source>
        <translation>Kwenye kumbukumbu: %1  |  Batch %2</translation>
    </message>
    <message id="&quot;%1&quot; is not an amount. Enter the credit note value in figures, such as 1,200 or 1200.50.">
        <source></source>
        <translation>&quot;%1&quot; si kiasi. Weka thamani ya hati ya mkopo kwa tarakimu, kama 1,200 au 1200.50.</translation>
    </message>
    <message id="The backup could not be made: %1">
        <source></source>
        <translation>Nakala rudufu haikuweza kufanywa: %1</translation>
    </message>
    <message id="The file &quot;%1&quot; could not be read.">
        <source></source>
        <translation>Faili &quot;%1&quot; haikuweza kusomwa.</translation>
    </message>
    <message id="The database file &quot;%1&quot; is in use by another program. Close it and start Tillora again.">
        <source></source>
        <translation>Faili ya hifadhidata &quot;%1&quot; inatumiwa na programu nyingine. Ifunge kisha uanzishe Tillora tena.</translation>
    </message>
    <message id="The file &quot;%1&quot; is not a Tillora database (%2).">
        <source></source>
        <translation>Faili &quot;%1&quot; si hifadhidata ya Tillora (%2).</translation>
    </message>
    <message id="The database file &quot;%1&quot; is damaged (%2). Restore a backup or a daily copy.">
        <source></source>
        <translation>Faili ya hifadhidata &quot;%1&quot; imeharibika (%2). Rejesha nakala rudufu au nakala ya kila siku.</translation>
    </message>
    <message id="The database file &quot;%1&quot; could not be opened: %2">
        <source></source>
        <translation>Faili ya hifadhidata &quot;%1&quot; haikuweza kufunguliwa: %2</translation>
    </message>
    <message id="The disk that holds Tillora's data (&quot;%1&quot;) is read-only, so Tillora cannot write to it. A disk that finds errors makes itself read-only: check the disk, then start the computer and Tillora again.">
        <source></source>
        <translation>Diski yenye data ya Tillora (&quot;%1&quot;) inasomeka tu, kwa hiyo Tillora haiwezi kuandika juu yake. Diski inayokuta hitilafu hujifanya isomeke tu: kagua diski, kisha uwashe kompyuta na Tillora tena.</translation>
    </message>
    <message id="Tillora cannot write to the database file &quot;%1&quot;. Give this user of the computer the right to change it and the files beside it, then start Tillora again.">
        <source></source>
        <translation>Tillora haiwezi kuandika kwenye faili ya hifadhidata &quot;%1&quot;. Mpe mtumiaji huyu wa kompyuta ruhusa ya kuibadilisha pamoja na faili zilizo kando yake, kisha uanzishe Tillora tena.</translation>
    </message>
    <message id="Tillora cannot write to its data folder &quot;%1&quot;. Give this user of the computer the right to change it, then start Tillora again.">
        <source></source>
        <translation>Tillora haiwezi kuandika kwenye folda yake ya data &quot;%1&quot;. Mpe mtumiaji huyu wa kompyuta ruhusa ya kuibadilisha, kisha uanzishe Tillora tena.</translation>
    </message>
    <message id="The database file &quot;%1&quot; is empty (0 bytes): its data is missing. Put a backup or a daily copy from &quot;%2&quot; in its place, then start Tillora again.">
        <source></source>
        <translation>Faili ya hifadhidata &quot;%1&quot; ni tupu (baiti 0): data yake haipo. Weka nakala rudufu au nakala ya kila siku kutoka &quot;%2&quot; mahali pake, kisha uanzishe Tillora tena.</translation>
    </message>
    <message id="The database file &quot;%1&quot; could not be created.">
        <source></source>
        <translation>Faili ya hifadhidata &quot;%1&quot; haikuweza kutengenezwa.</translation>
    </message>
    <message id="The reference list &quot;%1&quot; could not be read.">
        <source></source>
        <translation>Orodha ya marejeo &quot;%1&quot; haikuweza kusomwa.</translation>
    </message>
    <message id="The reference list &quot;%1&quot; is not a JSON object.">
        <source></source>
        <translation>Orodha ya marejeo &quot;%1&quot; si kitu cha JSON.</translation>
    </message>
    <message id="The reference list &quot;%1&quot;: &quot;%2&quot; is not a list.">
        <source></source>
        <translation>Orodha ya marejeo &quot;%1&quot;: &quot;%2&quot; si orodha.</translation>
    </message>
    <message id="The reference list &quot;%1&quot;: an item of &quot;%2&quot; is not an object.">
        <source></source>
        <translation>Orodha ya marejeo &quot;%1&quot;: kipengele cha &quot;%2&quot; si kitu.</translation>
    </message>
    <message id="The reference list &quot;%1&quot; has an unknown column &quot;%2&quot; in &quot;%3&quot;.">
        <source></source>
        <translation>Orodha ya marejeo &quot;%1&quot; ina safu isiyojulikana &quot;%2&quot; katika &quot;%3&quot;.</translation>
    </message>
    <message id="The medicine catalogue &quot;%1&quot; could not be read.">
        <source></source>
        <translation>Katalogi ya dawa &quot;%1&quot; haikuweza kusomwa.</translation>
    </message>
    <message id="The medicine catalogue &quot;%1&quot; is not a JSON list.">
        <source></source>
        <translation>Katalogi ya dawa &quot;%1&quot; si orodha ya JSON.</translation>
    </message>
    <message id="Row %1: the %2 &quot;%3&quot; is not a number.">
        <source></source>
        <translation>Safu %1: %2 &quot;%3&quot; si nambari.</translation>
    </message>
    <message id="Row %1: the %2 %3.">
        <source></source>
        <translation>Safu %1: %2 %3.</translation>
    </message>
    <message id="Row %1: the %2 &quot;%3&quot; is not a date. Write it as YYYY-MM-DD.">
        <source></source>
        <translation>Safu %1: %2 &quot;%3&quot; si tarehe. Iandike kama YYYY-MM-DD.</translation>
    </message>
    <message id="merges into &quot;%1&quot; and changes its code from %2">
        <source></source>
        <translation>inaunganishwa na &quot;%1&quot; na msimbo wake unabadilika kutoka %2</translation>
    </message>
    <message id="Row %1: &quot;%2&quot; is added to the medicine &quot;%3&quot; and its code %4 becomes %5.">
        <source></source>
        <translation>Safu %1: &quot;%2&quot; inaongezwa kwenye dawa &quot;%3&quot; na msimbo wake %4 unakuwa %5.</translation>
    </message>
    <message id="Row %1: %2 has already expired (%3).">
        <source></source>
        <translation>Safu %1: %2 tayari imekwisha muda (%3).</translation>
    </message>
    <message id="Row %1: batch %2 of %3 has already expired (%4).">
        <source></source>
        <translation>Safu %1: batch %2 ya %3 tayari imekwisha muda (%4).</translation>
    </message>
    <message id="The price list has %1 faults. Nothing was imported: correct them and import it again.">
        <source></source>
        <translation>Orodha ya bei ina makosa %1. Hakuna kilichoingizwa: yarekebishe kisha uiingize tena.</translation>
    </message>
    <message id="Only %1 of %2 is on the register. Record the receipt first.">
        <source></source>
        <translation>Ni %1 tu ya %2 iliyo kwenye rejista. Rekodi upokeaji kwanza.</translation>
    </message>
    <message id="The backup's database is damaged (%1), so it was not restored. Choose another backup.">
        <source></source>
        <translation>Hifadhidata ya nakala rudufu imeharibika (%1), kwa hiyo haikurejeshwa. Chagua nakala rudufu nyingine.</translation>
    </message>
    <message id="The backup was not restored: %1 Nothing on this computer was changed.">
        <source></source>
        <translation>Nakala rudufu haikurejeshwa: %1 Hakuna kilichobadilishwa kwenye kompyuta hii.</translation>
    </message>
    <message id="Tillora cannot write to its data folder: %1 %2">
        <source></source>
        <translation>Tillora haiwezi kuandika kwenye folda yake ya data: %1 %2</translation>
    </message>
    <message id="The folder %1 cannot be created.">
        <source></source>
        <translation>Folda %1 haiwezi kutengenezwa.</translation>
    </message>
    <message id="The backup's database lacks the column &quot;%1&quot; of the table &quot;%2&quot; that Tillora needs, so it was not restored. Choose another backup.">
        <source></source>
        <translation>Hifadhidata ya nakala rudufu haina safu &quot;%1&quot; ya jedwali &quot;%2&quot; inayohitajika na Tillora, kwa hiyo haikurejeshwa. Chagua nakala rudufu nyingine.</translation>
    </message>
    <message id="The restore stopped half-way and the old data could not be put back yet. Close Tillora and start it again; it finishes putting it back before it opens anything. (%1)">
        <source></source>
        <translation>Urejeshaji ulisimama katikati na data ya zamani bado haijarudishwa. Funga Tillora kisha uianzishe tena; inamaliza kuirudisha kabla ya kufungua kitu chochote. (%1)</translation>
    </message>
    <message id="A restore was cut off and its record %1 cannot be read, so Tillora cannot tell whether it finished. No copy of the data from before the restore was kept (%2 holds none), so the data folder is left as it is: delete %1 and start Tillora again, then check the latest sales.">
        <source></source>
        <translation>Urejeshaji ulikatizwa na rekodi yake %1 haisomeki, kwa hiyo Tillora haiwezi kujua kama ulikamilika. Hakuna nakala ya data ya kabla ya urejeshaji iliyowekwa (%2 haina yoyote), kwa hiyo folda ya data imeachwa kama ilivyo: futa %1 kisha uanzishe Tillora tena, kisha ukague mauzo ya karibuni.</translation>
    </message>
    <message id="A restore was cut off and its record %1 cannot be read, so Tillora cannot tell whether it finished. The data as it was before the restore is kept in %2: its database %3 and its attached files (the folder &quot;%4&quot;). To go back to it, close Tillora, put that database in place of %5 and that folder in place of %6, delete %1, then start Tillora again.">
        <source></source>
        <translation>Urejeshaji ulikatizwa na rekodi yake %1 haisomeki, kwa hiyo Tillora haiwezi kujua kama ulikamilika. Data kama ilivyokuwa kabla ya urejeshaji imehifadhiwa katika %2: hifadhidata yake %3 na faili zake zilizoambatishwa (folda &quot;%4&quot;). Ili kuirudia, funga Tillora, weka hifadhidata hiyo mahali pa %5 na folda hiyo mahali pa %6, futa %1, kisha uanzishe Tillora tena.</translation>
    </message>
    <message id="A restore was cut off and could not be undone: %1 Close Tillora and start it again; it tries again before it opens anything.">
        <source></source>
        <translation>Urejeshaji ulikatizwa na haukuweza kutenduliwa: %1 Funga Tillora kisha uianzishe tena; inajaribu tena kabla ya kufungua kitu chochote.</translation>
    </message>
    <message id="Only the pharmacy owner can %1.">
        <source></source>
        <translation>Mmiliki wa duka la dawa pekee ndiye anayeweza %1.</translation>
    </message>
    <message id="You can pay only %1, without selecting an invoice.">
        <source></source>
        <translation>Unaweza kulipa %1 tu, bila kuchagua ankara.</translation>
    </message>
    <message id="Invoice due is %1. You can not pay more then the invoice due amount.">
        <source></source>
        <translation>Deni la ankara ni %1. Huwezi kulipa zaidi ya deni la ankara.</translation>
    </message>
    <message id="Invoice due is %1. You cannot pay more than the invoice due amount.">
        <source></source>
        <translation>Deni la ankara ni %1. Huwezi kulipa zaidi ya deni la ankara.</translation>
    </message>
    <message id="The chosen %1 was not found.">
        <source></source>
        <translation>%1 uliyochagua haikupatikana.</translation>
    </message>
    <message id="%1: only %2 can still be returned.">
        <source></source>
        <translation>%1: ni %2 tu zinazoweza bado kurudishwa.</translation>
    </message>
    <message id="Change of %1 is more than the cash paid (%2).">
        <source></source>
        <translation>Chenji ya %1 ni zaidi ya taslimu iliyolipwa (%2).</translation>
    </message>
    <message id="The file could not be saved in &quot;%1&quot;.">
        <source></source>
        <translation>Faili haikuweza kuhifadhiwa katika &quot;%1&quot;.</translation>
    </message>
    <message id="%1: lowest price is %2">
        <source></source>
        <translation>%1: bei ya chini kabisa ni %2</translation>
    </message>
    <message id="No saved price: %1">
        <source></source>
        <translation>Hakuna bei iliyohifadhiwa: %1</translation>
    </message>
    <message id="Below the saved price: %1">
        <source></source>
        <translation>Chini ya bei iliyohifadhiwa: %1</translation>
    </message>
    <message id="%1 on %2's account">
        <source></source>
        <translation>%1 kwenye akaunti ya %2</translation>
    </message>
    <message id="%1 on the customer's account">
        <source></source>
        <translation>%1 kwenye akaunti ya mteja</translation>
    </message>
    <message id="These go into the Prescription register and the Controlled Drugs (DDA) register automatically.">
        <source></source>
        <translation>Hizi zinaingia kwenye rejista ya Maagizo na rejista ya Dawa Zinazodhibitiwa (DDA) zenyewe.</translation>
    </message>
    <message id="This goes into the Prescription register automatically.">
        <source></source>
        <translation>Hii inaingia kwenye rejista ya Maagizo yenyewe.</translation>
    </message>
    <message id="Prescriber (doctor / clinical officer)">
        <source></source>
        <translation>Aliyeandika agizo (daktari / afisa wa kliniki)</translation>
    </message>
    <message id="Prescriber registration no.">
        <source></source>
        <translation>Nambari ya usajili ya aliyeandika agizo</translation>
    </message>
    <message id="Hospital / clinic">
        <source></source>
        <translation>Hospitali / kliniki</translation>
    </message>
    <message id="Diagnosis (optional)">
        <source></source>
        <translation>Utambuzi wa ugonjwa (si lazima)</translation>
    </message>
    <message id="Sale %1 saved">
        <source></source>
        <translation>Mauzo %1 yamehifadhiwa</translation>
    </message>
    <message id="CHANGE %1">
        <source></source>
        <translation>CHENJI %1</translation>
    </message>
    <message id="%1 added to the customer's account">
        <source></source>
        <translation>%1 imeongezwa kwenye akaunti ya mteja</translation>
    </message>
    <message id="%1 added to %2's account">
        <source></source>
        <translation>%1 imeongezwa kwenye akaunti ya %2</translation>
    </message>
    <message id="Receipt sent to the printer.">
        <source></source>
        <translation>Risiti imetumwa kwa printa.</translation>
    </message>
    <message id="P: print receipt · I: A4 invoice · Enter: next customer">
        <source></source>
        <translation>P: chapisha risiti · I: ankara ya A4 · Enter: mteja anayefuata</translation>
    </message>
    <message id="Print receipt">
        <source></source>
        <translation>Chapisha risiti</translation>
    </message>
    <message id="Next customer">
        <source></source>
        <translation>Mteja anayefuata</translation>
    </message>
    <message id="Drawer opened.">
        <source></source>
        <translation>Droo imefunguliwa.</translation>
    </message>
    <message id="Held sales">
        <source></source>
        <translation>Mauzo yaliyoshikiliwa</translation>
    </message>
    <message id="M-Pesa prompt for %1">
        <source></source>
        <translation>Ombi la M-Pesa la %1</translation>
    </message>
    <message id="Customer phone, e.g. 0712 345 678">
        <source></source>
        <translation>Simu ya mteja, mf. 0712 345 678</translation>
    </message>
    <message id="Send prompt">
        <source></source>
        <translation>Tuma ombi</translation>
    </message>
    <message id="Waiting for the customer">
        <source></source>
        <translation>Tunamsubiri mteja</translation>
    </message>
    <message id="Ask them to enter their M-Pesa PIN on their phone.">
        <source></source>
        <translation>Mwombe aweke PIN yake ya M-Pesa kwenye simu yake.</translation>
    </message>
    <message id="Stop waiting">
        <source></source>
        <translation>Acha kusubiri</translation>
    </message>
    <message id="Exact">
        <source></source>
        <translation>Kamili</translation>
    </message>
    <message id="Pay">
        <source></source>
        <translation>Lipa</translation>
    </message>
    <message id="New customer (Ctrl+N)">
        <source></source>
        <translation>Mteja mpya (Ctrl+N)</translation>
    </message>
    <message id="Price level for this line">
        <source></source>
        <translation>Kiwango cha bei cha mstari huu</translation>
    </message>
    <message id="Discount on this line (KSh)">
        <source></source>
        <translation>Punguzo kwenye mstari huu (KSh)</translation>
    </message>
    <message id="Only %1 in stock">
        <source></source>
        <translation>Zilizopo ni %1 tu</translation>
    </message>
    <message id="%1 in stock">
        <source></source>
        <translation>Zilizopo %1</translation>
    </message>
    <message id=" · VAT %1%">
        <source></source>
        <translation> · VAT %1%</translation>
    </message>
    <message id=" · pack price">
        <source></source>
        <translation> · bei ya kifurushi</translation>
    </message>
    <message id="Lowest %1">
        <source></source>
        <translation>Chini kabisa %1</translation>
    </message>
    <message id="Promo %1%">
        <source></source>
        <translation>Ofa %1%</translation>
    </message>
    <message id="Controlled (DDA)">
        <source></source>
        <translation>Inadhibitiwa (DDA)</translation>
    </message>
    <message id="Prescription only">
        <source></source>
        <translation>Kwa agizo la daktari tu</translation>
    </message>
    <message id="Expires %1">
        <source></source>
        <translation>Inaisha %1</translation>
    </message>
    <message id="A field of this line is not a number">
        <source></source>
        <translation>Sehemu moja ya mstari huu si nambari</translation>
    </message>
    <message id="No medicine matches. Add it in Medicines &amp; Stock (F3).">
        <source></source>
        <translation>Hakuna dawa inayolingana. Iongeze katika Dawa na Bidhaa (F3).</translation>
    </message>
    <message id="Owes %1">
        <source></source>
        <translation>Anadaiwa %1</translation>
    </message>
    <message id="%1 amount">
        <source></source>
        <translation>Kiasi cha %1</translation>
    </message>
    <message id="Send an M-Pesa prompt to the customer's phone">
        <source></source>
        <translation>Tuma ombi la M-Pesa kwenye simu ya mteja</translation>
    </message>
    <message id="M-Pesa code">
        <source></source>
        <translation>Msimbo wa M-Pesa</translation>
    </message>
    <message id="On %1's account">
        <source></source>
        <translation>Kwenye akaunti ya %1</translation>
    </message>
    <message id="Unpaid (choose a customer)">
        <source></source>
        <translation>Haijalipwa (chagua mteja)</translation>
    </message>
    <message id=" · owes %1">
        <source></source>
        <translation> · anadaiwa %1</translation>
    </message>
    <message id="This held sale cannot be brought back: its items cannot be read. It stays held.">
        <source></source>
        <translation>Mauzo haya yaliyoshikiliwa hayawezi kurudishwa: bidhaa zake hazisomeki. Yanabaki yameshikiliwa.</translation>
    </message>
    <message id="This held sale cannot be brought back: an item in it cannot be read. It stays held.">
        <source></source>
        <translation>Mauzo haya yaliyoshikiliwa hayawezi kurudishwa: bidhaa moja ndani yake haisomeki. Yanabaki yameshikiliwa.</translation>
    </message>
    <message id="The held sales changed meanwhile. Open Recall again.">
        <source></source>
        <translation>Mauzo yaliyoshikiliwa yamebadilika wakati huo huo. Fungua Yaliyoshikiliwa tena.</translation>
    </message>
    <message id="Cash">
        <source></source>
        <translation>Taslimu</translation>
    </message>
    <message id="Card">
        <source></source>
        <translation>Kadi</translation>
    </message>
    <message id="Bank Transfer">
        <source></source>
        <translation>Uhamisho wa benki</translation>
    </message>
    <message id="Cheque">
        <source></source>
        <translation>Hundi</translation>
    </message>
    <message id="Anything not ticked can still be done once when a manager types their PIN. Every approval goes into the Activity Log.">
        <source></source>
        <translation>Chochote kisichowekwa alama bado kinaweza kufanywa mara moja meneja akiandika PIN yake. Kila idhini huingia kwenye Kumbukumbu ya Shughuli.</translation>
    </message>
    <message id="Start from a role">
        <source></source>
        <translation>Anza na nafasi ya kazi</translation>
    </message>
    <message id="Screens they can open (%1)">
        <source></source>
        <translation>Skrini anazoweza kufungua (%1)</translation>
    </message>
    <message id="None">
        <source></source>
        <translation>Hakuna</translation>
    </message>
    <message id="Largest discount without a manager: %1">
        <source></source>
        <translation>Punguzo kubwa zaidi bila meneja: %1</translation>
    </message>
    <message id="This screen could not be loaded.">
        <source></source>
        <translation>Skrini hii haikuweza kupakiwa.</translation>
    </message>
    <message id="Back">
        <source></source>
        <translation>Rudi</translation>
    </message>
    <message id="Alerts">
        <source></source>
        <translation>Tahadhari</translation>
    </message>
    <message id="Locked">
        <source></source>
        <translation>Imefungwa</translation>
    </message>
    <message id="Unlock">
        <source></source>
        <translation>Fungua</translation>
    </message>
    <message id="Switch user">
        <source></source>
        <translation>Badilisha mtumiaji</translation>
    </message>
    <message id="Your data stays on this computer, so reset codes come from Quorvel.">
        <source></source>
        <translation>Data yako inabaki kwenye kompyuta hii, kwa hiyo nambari za kuweka upya zinatoka Quorvel.</translation>
    </message>
    <message id="Call or WhatsApp %1 and quote this Device ID:">
        <source></source>
        <translation>Piga simu au tuma WhatsApp kwa %1 na utaje Nambari hii ya kifaa:</translation>
    </message>
    <message id="Close (Ctrl+W)">
        <source></source>
        <translation>Funga (Ctrl+W)</translation>
    </message>
    <message id="Search, e.g. M-Pesa">
        <source></source>
        <translation>Tafuta, mf. M-Pesa</translation>
    </message>
    <message id="Showing the newest %1 entries. Search to find the others; the export holds every matching entry.">
        <source></source>
        <translation>Inaonyesha maingizo %1 mapya zaidi. Tafuta ili kupata mengine; faili la Excel lina kila ingizo linalolingana.</translation>
    </message>
    <message id="Date of birth (YYYY-MM-DD)">
        <source></source>
        <translation>Tarehe ya kuzaliwa (YYYY-MM-DD)</translation>
    </message>
    <message id="Allergies (or &quot;None&quot;)">
        <source></source>
        <translation>Mzio (au &quot;Hakuna&quot;)</translation>
    </message>
    <message id="Conditions, e.g. diabetes, hypertension">
        <source></source>
        <translation>Magonjwa, mf. kisukari, shinikizo la damu</translation>
    </message>
    <message id="Insurer / SHA">
        <source></source>
        <translation>Bima / SHA</translation>
    </message>
    <message id="Credit limit %1">
        <source></source>
        <translation>Kikomo cha deni %1</translation>
    </message>
    <message id="Medicine: %1">
        <source></source>
        <translation>Dawa: %1</translation>
    </message>
    <message id="Showing the first %1 of %2 entries. Search to find the others; the export holds them all.">
        <source></source>
        <translation>Inaonyesha maingizo %1 ya kwanza kati ya %2. Tafuta ili kupata mengine; faili la Excel lina yote.</translation>
    </message>
    <message id="First %1 of %2. The workbook holds them all.">
        <source></source>
        <translation>%1 za kwanza kati ya %2. Faili la Excel lina zote.</translation>
    </message>
    <message id="Selling prices">
        <source></source>
        <translation>Bei za kuuza</translation>
    </message>
    <message id="Opening stock and prices (optional)">
        <source></source>
        <translation>Bidhaa za mwanzo na bei (si lazima)</translation>
    </message>
    <message id="Edit batch">
        <source></source>
        <translation>Hariri batch</translation>
    </message>
    <message id="The credit comes off what you owe this supplier.">
        <source></source>
        <translation>Mkopo huu unapunguzwa kwenye unachodaiwa na msambazaji huyu.</translation>
    </message>
    <message id="Enter the KRA PIN and the device serial number first.">
        <source></source>
        <translation>Weka KRA PIN na nambari ya kifaa kwanza.</translation>
    </message>
    <message id="%1 switched on.">
        <source></source>
        <translation>%1 imewashwa.</translation>
    </message>
    <message id="%1 switched off.">
        <source></source>
        <translation>%1 imezimwa.</translation>
    </message>
    <message id="Sells, takes payments, looks up medicines">
        <source></source>
        <translation>Anauza, anapokea malipo, anatafuta dawa</translation>
    </message>
    <message id="Dispenses, keeps registers, handles returns">
        <source></source>
        <translation>Anatoa dawa, anatunza rejista, anashughulikia marejesho</translation>
    </message>
    <message id="Receives stock, counts and manages expiry">
        <source></source>
        <translation>Anapokea bidhaa, anahesabu na kusimamia tarehe za kuisha</translation>
    </message>
    <message id="Money, debts and reports">
        <source></source>
        <translation>Pesa, madeni na ripoti</translation>
    </message>
    <message id="Everything except owner settings; approves staff">
        <source></source>
        <translation>Kila kitu isipokuwa mipangilio ya mmiliki; anaidhinisha wafanyakazi</translation>
    </message>
    <message id="Screens they can open">
        <source></source>
        <translation>Skrini anazoweza kufungua</translation>
    </message>
    <message id="What they are allowed to do">
        <source></source>
        <translation>Anachoruhusiwa kufanya</translation>
    </message>
    <message id="4 to 6 digits. Used to approve discounts, price changes, refunds and deletions for staff who are not allowed to do them.">
        <source></source>
        <translation>Tarakimu 4 hadi 6. Inatumika kuidhinisha punguzo, mabadiliko ya bei, marejesho ya pesa na ufutaji kwa wafanyakazi wasioruhusiwa kuyafanya.</translation>
    </message>
    <message id="What the pharmacy owes suppliers">
        <source></source>
        <translation>Duka la dawa linachodaiwa na wasambazaji</translation>
    </message>
    <message id="PPB premises licence number">
        <source></source>
        <translation>Nambari ya leseni ya PPB ya jengo</translation>
    </message>
    <message id="Superintendent / pharmacist in charge">
        <source></source>
        <translation>Msimamizi / mfamasia anayehusika</translation>
    </message>
    <message id="Registration number">
        <source></source>
        <translation>Nambari ya usajili</translation>
    </message>
    <message id="Choose the medicine">
        <source></source>
        <translation>Chagua dawa</translation>
    </message>
    <message id="One medicine">
        <source></source>
        <translation>Dawa moja</translation>
    </message>
    <message id="A category">
        <source></source>
        <translation>Kundi moja</translation>
    </message>
    <message id="Everything">
        <source></source>
        <translation>Kila kitu</translation>
    </message>
    <message id="Prescriber name">
        <source></source>
        <translation>Jina la aliyeandika agizo</translation>
    </message>
    <message id="KMPDC / Prescriber reg. no.">
        <source></source>
        <translation>KMPDC / nambari ya usajili ya aliyeandika agizo</translation>
    </message>
    <message id="Hospital or clinic">
        <source></source>
        <translation>Hospitali au kliniki</translation>
    </message>
    <message id="Diagnosis">
        <source></source>
        <translation>Utambuzi wa ugonjwa</translation>
    </message>
    <message id="Medicines, strength, dose, quantity">
        <source></source>
        <translation>Dawa, nguvu, dozi, idadi</translation>
    </message>
    <message id="Dispensed by">
        <source></source>
        <translation>Imetolewa na</translation>
    </message>
    <message id="Dispensed">
        <source></source>
        <translation>Imetolewa</translation>
    </message>
    <message id="Partly dispensed">
        <source></source>
        <translation>Imetolewa sehemu</translation>
    </message>
    <message id="Refill due">
        <source></source>
        <translation>Inastahili kujazwa</translation>
    </message>
    <message id="Referred">
        <source></source>
        <translation>Amepewa rufaa</translation>
    </message>
    <message id="Drug and strength">
        <source></source>
        <translation>Dawa na nguvu</translation>
    </message>
    <message id="Schedule">
        <source></source>
        <translation>Daraja</translation>
    </message>
    <message id="Narcotic (DDA)">
        <source></source>
        <translation>Dawa ya kulevya (DDA)</translation>
    </message>
    <message id="Psychotropic">
        <source></source>
        <translation>Inayoathiri akili</translation>
    </message>
    <message id="Part I Poison">
        <source></source>
        <translation>Sumu ya Sehemu ya I</translation>
    </message>
    <message id="Other controlled">
        <source></source>
        <translation>Nyingine inayodhibitiwa</translation>
    </message>
    <message id="Destroyed">
        <source></source>
        <translation>Imeharibiwa</translation>
    </message>
    <message id="Patient address">
        <source></source>
        <translation>Anwani ya mgonjwa</translation>
    </message>
    <message id="Prescriber reg. no.">
        <source></source>
        <translation>Nambari ya usajili ya aliyeandika agizo</translation>
    </message>
    <message id="Supplier invoice (if received)">
        <source></source>
        <translation>Ankara ya msambazaji (ikiwa imepokelewa)</translation>
    </message>
    <message id="Blood pressure">
        <source></source>
        <translation>Shinikizo la damu</translation>
    </message>
    <message id="Blood sugar">
        <source></source>
        <translation>Sukari ya damu</translation>
    </message>
    <message id="BMI and weight">
        <source></source>
        <translation>BMI na uzito</translation>
    </message>
    <message id="Temperature">
        <source></source>
        <translation>Joto la mwili</translation>
    </message>
    <message id="Nebulization">
        <source></source>
        <translation>Kupumua dawa kwa mashine</translation>
    </message>
    <message id="Injection">
        <source></source>
        <translation>Sindano</translation>
    </message>
    <message id="Wound dressing">
        <source></source>
        <translation>Kufunga kidonda</translation>
    </message>
    <message id="Pregnancy test">
        <source></source>
        <translation>Kipimo cha ujauzito</translation>
    </message>
    <message id="Malaria rapid test">
        <source></source>
        <translation>Kipimo cha haraka cha malaria</translation>
    </message>
    <message id="Mild">
        <source></source>
        <translation>Kidogo</translation>
    </message>
    <message id="Severe">
        <source></source>
        <translation>Kali</translation>
    </message>
    <message id="Life-threatening">
        <source></source>
        <translation>Hatari kwa maisha</translation>
    </message>
    <message id="Recovering">
        <source></source>
        <translation>Anapona</translation>
    </message>
    <message id="Recovered">
        <source></source>
        <translation>Amepona</translation>
    </message>
    <message id="Not recovered">
        <source></source>
        <translation>Hajapona</translation>
    </message>
    <message id="Unknown">
        <source></source>
        <translation>Haijulikani</translation>
    </message>
    <message id="Not yet reported">
        <source></source>
        <translation>Bado haijaripotiwa</translation>
    </message>
    <message id="Reported to PPB">
        <source></source>
        <translation>Imeripotiwa kwa PPB</translation>
    </message>
    <message id="Insurer">
        <source></source>
        <translation>Kampuni ya bima</translation>
    </message>
    <message id="SHA (Social Health Authority)">
        <source></source>
        <translation>SHA (Mamlaka ya Afya ya Jamii)</translation>
    </message>
    <message id="Scheme or employer">
        <source></source>
        <translation>Mpango au mwajiri</translation>
    </message>
    <message id="Sale invoice number">
        <source></source>
        <translation>Nambari ya ankara ya mauzo</translation>
    </message>
    <message id="Pre-authorisation code">
        <source></source>
        <translation>Nambari ya idhini ya awali</translation>
    </message>
    <message id="Amount claimed">
        <source></source>
        <translation>Kiasi kilichodaiwa</translation>
    </message>
    <message id="Co-payment by patient">
        <source></source>
        <translation>Sehemu anayolipa mgonjwa</translation>
    </message>
    <message id="Amount received from insurer">
        <source></source>
        <translation>Kiasi kilichopokelewa kutoka kwa bima</translation>
    </message>
    <message id="Pending">
        <source></source>
        <translation>Inasubiri</translation>
    </message>
    <message id="Submitted">
        <source></source>
        <translation>Imewasilishwa</translation>
    </message>
    <message id="Rejected">
        <source></source>
        <translation>Imekataliwa</translation>
    </message>
    <message id="Over the counter (OTC)">
        <source></source>
        <translation>Bila agizo la daktari (OTC)</translation>
    </message>
    <message id="Prescription only (POM) - needs prescriber details at the till">
        <source></source>
        <translation>Kwa agizo la daktari tu (POM) - inahitaji maelezo ya aliyeandika agizo kwenye kaunta</translation>
    </message>
    <message id="Controlled (DDA) - prescriber, patient ID and DDA register">
        <source></source>
        <translation>Inadhibitiwa (DDA) - aliyeandika agizo, kitambulisho cha mgonjwa na rejista ya DDA</translation>
    </message>
    <message id="Brand / product name">
        <source></source>
        <translation>Jina la chapa / bidhaa</translation>
    </message>
    <message id="Generic name and strength">
        <source></source>
        <translation>Jina la kawaida na nguvu</translation>
    </message>
    <message id="Barcode or code (scan it here)">
        <source></source>
        <translation>Barcode au msimbo (iskani hapa)</translation>
    </message>
    <message id="Reorder when stock falls to">
        <source></source>
        <translation>Agiza tena bidhaa zikifika</translation>
    </message>
    <message id="Shelf / location">
        <source></source>
        <translation>Rafu / mahali</translation>
    </message>
    <message id="Drug schedule">
        <source></source>
        <translation>Daraja la dawa</translation>
    </message>
    <message id="Before VAT">
        <source></source>
        <translation>Kabla ya VAT</translation>
    </message>
    <message id="Including VAT">
        <source></source>
        <translation>Pamoja na VAT</translation>
    </message>
    <message id="Saved on all %1 batches">
        <source></source>
        <translation>Imehifadhiwa kwenye batch zote %1</translation>
    </message>
    <message id="Saved on this medicine's stock">
        <source></source>
        <translation>Imehifadhiwa kwenye bidhaa za dawa hii</translation>
    </message>
    <message id="Batches currently have different prices. Changing a price here sets it on every batch; to price one batch only, use its pencil icon.">
        <source></source>
        <translation>Batch kwa sasa zina bei tofauti. Kubadilisha bei hapa kunaiweka kwenye kila batch; kuweka bei ya batch moja tu, tumia alama yake ya penseli.</translation>
    </message>
    <message id="Retail must not be below wholesale; dealer must not be above wholesale.">
        <source></source>
        <translation>Bei ya rejareja isiwe chini ya ya jumla; ya wakala isizidi ya jumla.</translation>
    </message>
    <message id="Batch">
        <source></source>
        <translation>Batch</translation>
    </message>
    <message id="Expiry YYYY-MM-DD">
        <source></source>
        <translation>Tarehe ya kuisha YYYY-MM-DD</translation>
    </message>
    <message id="This medicine is no longer there.">
        <source></source>
        <translation>Dawa hii haipo tena.</translation>
    </message>
    <message id="Retail price">
        <source></source>
        <translation>Bei ya rejareja</translation>
    </message>
    <message id="Wholesale price">
        <source></source>
        <translation>Bei ya jumla</translation>
    </message>
    <message id="Dealer price">
        <source></source>
        <translation>Bei ya wakala</translation>
    </message>
    <message id="Cost price">
        <source></source>
        <translation>Bei ya kununua</translation>
    </message>
    <message id="Expiry (YYYY-MM-DD)">
        <source></source>
        <translation>Tarehe ya kuisha (YYYY-MM-DD)</translation>
    </message>
    <message id="To change the quantity, use Stock Take so the difference is recorded.">
        <source></source>
        <translation>Kubadilisha idadi, tumia Kuhesabu Bidhaa ili tofauti irekodiwe.</translation>
    </message>
    <message id="Batch %1 · %2">
        <source></source>
        <translation>Batch %1 · %2</translation>
    </message>
    <message id="Batch %1  |  Exp %2  |  Qty %3">
        <source></source>
        <translation>Batch %1  |  Inaisha %2  |  Idadi %3</translation>
    </message>
    <message id="In stock %1  |  %2">
        <source></source>
        <translation>Zilizopo %1  |  %2</translation>
    </message>
    <message id="Receive payment">
        <source></source>
        <translation>Pokea malipo</translation>
    </message>
    <message id="WhatsApp reminder">
        <source></source>
        <translation>Kikumbusho cha WhatsApp</translation>
    </message>
    <message id="Pay %1">
        <source></source>
        <translation>Lipa %1</translation>
    </message>
    <message id="Payment from %1">
        <source></source>
        <translation>Malipo kutoka kwa %1</translation>
    </message>
    <message id="Balance %1 across %2 invoice(s) and an opening balance of %3.">
        <source></source>
        <translation>Salio %1 katika ankara %2 na salio la mwanzo la %3.</translation>
    </message>
    <message id="Balance %1 across %2 invoice(s).">
        <source></source>
        <translation>Salio %1 katika ankara %2.</translation>
    </message>
    <message id="The oldest invoices are cleared first.">
        <source></source>
        <translation>Ankara za zamani zaidi hulipwa kwanza.</translation>
    </message>
    <message id="Spent">
        <source></source>
        <translation>Jumla ya manunuzi</translation>
    </message>
    <message id="Pay supplier">
        <source></source>
        <translation>Lipa msambazaji</translation>
    </message>
    <message id="Sales: %1">
        <source></source>
        <translation>Mauzo: %1</translation>
    </message>
    <message id="Sales to %1">
        <source></source>
        <translation>Mauzo kwa %1</translation>
    </message>
    <message id="Statement">
        <source></source>
        <translation>Taarifa ya akaunti</translation>
    </message>
    <message id="Remind">
        <source></source>
        <translation>Kumbusha</translation>
    </message>
    <message id="Stock goes back to the same batch. Money owed is reduced first; anything over it is refunded from the drawer.">
        <source></source>
        <translation>Bidhaa zinarudi kwenye batch ileile. Deni hupunguzwa kwanza; kinachozidi hurudishwa kutoka droo ya pesa.</translation>
    </message>
    <message id="The supplier balance goes down first; anything over it is treated as a refund to you.">
        <source></source>
        <translation>Salio la msambazaji hupungua kwanza; kinachozidi huhesabiwa kama pesa unazorudishiwa.</translation>
    </message>
    <message id="Before records">
        <source></source>
        <translation>Kabla ya rekodi</translation>
    </message>
    <message id="A backup is already running.">
        <source></source>
        <translation>Nakala rudufu tayari inaendelea.</translation>
    </message>
    <message id="A restore is under way.">
        <source></source>
        <translation>Urejeshaji unaendelea.</translation>
    </message>
    <message id="Back up at the end of every day and send the file somewhere safe: your email, Google Drive, WhatsApp to yourself, or a memory card.">
        <source></source>
        <translation>Hifadhi nakala rudufu mwisho wa kila siku na utume faili mahali salama: barua pepe yako, Google Drive, WhatsApp kwako mwenyewe, au kadi ya kumbukumbu.</translation>
    </message>
    <message id="Last backup">
        <source></source>
        <translation>Nakala rudufu ya mwisho</translation>
    </message>
    <message id="No backup yet">
        <source></source>
        <translation>Bado hakuna nakala rudufu</translation>
    </message>
    <message id="If this computer is lost or breaks, your records go with it.">
        <source></source>
        <translation>Kompyuta hii ikipotea au ikiharibika, rekodi zako zinaondoka nayo.</translation>
    </message>
    <message id="Set a backup folder on a USB drive or OneDrive.">
        <source></source>
        <translation>Weka folda ya nakala rudufu kwenye USB au OneDrive.</translation>
    </message>
    <message id="Reset code from Quorvel">
        <source></source>
        <translation>Msimbo wa kubadilisha kutoka Quorvel</translation>
    </message>
    <message id="Location, e.g. Moi Avenue, Nairobi">
        <source></source>
        <translation>Mahali, mf. Moi Avenue, Nairobi</translation>
    </message>
    <message id="Discount %">
        <source></source>
        <translation>Punguzo %</translation>
    </message>
    <message id="Starts (YYYY-MM-DD)">
        <source></source>
        <translation>Inaanza (YYYY-MM-DD)</translation>
    </message>
    <message id="Credit note value (KSh)">
        <source></source>
        <translation>Thamani ya hati ya salio (KSh)</translation>
    </message>
    <message id="Version %1 · Powered by %2">
        <source></source>
        <translation>Toleo %1 · Imeletwa na %2</translation>
    </message>
    <message id="Showing the first %1 of %2 medicines. Search to narrow the list; Excel exports all of them.">
        <source></source>
        <translation>Inaonyesha dawa %1 za kwanza kati ya %2. Tafuta ili kupunguza orodha; Excel inatoa zote.</translation>
    </message>
    <message id="The first %1 of %2 are listed. Save list keeps them all.">
        <source></source>
        <translation>Ya kwanza %1 kati ya %2 yameorodheshwa. Hifadhi orodha inayaweka yote.</translation>
    </message>
    <message id="already names &quot;%1&quot; on row %2">
        <source></source>
        <translation>tayari ni msimbo wa &quot;%1&quot; kwenye safu %2</translation>
    </message>
    <message id="Row %1: the Product Code %2 already names &quot;%3&quot; on row %4. Give &quot;%5&quot; a code of its own.">
        <source></source>
        <translation>Safu %1: Product Code %2 tayari ni msimbo wa &quot;%3&quot; kwenye safu %4. Mpe &quot;%5&quot; msimbo wake mwenyewe.</translation>
    </message>
    <message id="renames &quot;%1&quot; (code %2)">
        <source></source>
        <translation>inabadilisha jina la &quot;%1&quot; (msimbo %2)</translation>
    </message>
    <message id="Row %1: the medicine &quot;%2&quot; with the code %3 is renamed &quot;%4&quot;.">
        <source></source>
        <translation>Safu %1: dawa &quot;%2&quot; yenye msimbo %3 inapewa jina jipya &quot;%4&quot;.</translation>
    </message>
    <message id="is below the Purchase Price %1">
        <source></source>
        <translation>iko chini ya Purchase Price %1</translation>
    </message>
    <message id="Row %1: the Sale Price %2 of %3 is below its Purchase Price %4.">
        <source></source>
        <translation>Safu %1: Sale Price %2 ya %3 iko chini ya Purchase Price yake %4.</translation>
    </message>
    <message id="has already expired">
        <source></source>
        <translation>tayari imekwisha muda</translation>
    </message>
    <message id="adds a batch to &quot;%1&quot;, which has %2 in stock">
        <source></source>
        <translation>inaongeza batch kwenye &quot;%1&quot;, ambayo ina %2 zilizopo</translation>
    </message>
    <message id="Row %1: a batch without number holding %2 is added to &quot;%3&quot;, which already has %4 in stock.">
        <source></source>
        <translation>Safu %1: batch isiyo na nambari yenye %2 inaongezwa kwenye &quot;%3&quot;, ambayo tayari ina %4 zilizopo.</translation>
    </message>
    <message id="Row %1: the batch %2 holding %3 is added to &quot;%4&quot;, which already has %5 in stock.">
        <source></source>
        <translation>Safu %1: batch %2 yenye %3 inaongezwa kwenye &quot;%4&quot;, ambayo tayari ina %5 zilizopo.</translation>
    </message>
    <message id="is %1 characters long, more than %2">
        <source></source>
        <translation>ina herufi %1, zaidi ya %2</translation>
    </message>
    <message id="Row %1: the %2 is %3 characters long. It may have at most %4.">
        <source></source>
        <translation>Safu %1: %2 ina herufi %3. Isizidi herufi %4.</translation>
    </message>
    <message id="is after the expiry date %1">
        <source></source>
        <translation>iko baada ya tarehe ya kuisha muda %1</translation>
    </message>
    <message id="Row %1: the manufacturing date %2 is after the expiry date %3.">
        <source></source>
        <translation>Safu %1: tarehe ya kutengenezwa %2 iko baada ya tarehe ya kuisha muda %3.</translation>
    </message>
    <message id="is empty">
        <source></source>
        <translation>iko tupu</translation>
    </message>
    <message id="Row %1: the Product Name is empty. Write the medicine's name, or clear the whole row.">
        <source></source>
        <translation>Safu %1: Product Name iko tupu. Andika jina la dawa, au futa safu nzima.</translation>
    </message>
    <message id="And %1 more faults.">
        <source></source>
        <translation>Na makosa mengine %1.</translation>
    </message>
    <message id="its code %1 is given to &quot;%2&quot; on row %3">
        <source></source>
        <translation>msimbo wake %1 unapewa &quot;%2&quot; kwenye safu %3</translation>
    </message>
    <message id="Row %1: the code %2 of &quot;%3&quot; is given to &quot;%4&quot; on row %5. Give each medicine its own code.">
        <source></source>
        <translation>Safu %1: msimbo %2 wa &quot;%3&quot; unapewa &quot;%4&quot; kwenye safu %5. Kila dawa ipewe msimbo wake.</translation>
    </message>
    <message id="The access token could not be stored safely on this computer.">
        <source></source>
        <translation>Tokeni ya ufikiaji haikuweza kuhifadhiwa salama kwenye kompyuta hii.</translation>
    </message>
    <message id="The secure connection to KRA could not be checked.">
        <source></source>
        <translation>Muunganisho salama na KRA haukuweza kuthibitishwa.</translation>
    </message>
    <message id="KRA did not answer in time.">
        <source></source>
        <translation>KRA haikujibu kwa wakati.</translation>
    </message>
    <message id="KRA's answer was too large to read.">
        <source></source>
        <translation>Jibu la KRA lilikuwa kubwa mno kusomwa.</translation>
    </message>
    <message id="KRA's answer could not be read (HTTP %1).">
        <source></source>
        <translation>Jibu la KRA halikuweza kusomwa (HTTP %1).</translation>
    </message>
    <message id="Not signed in">
        <source></source>
        <translation>Hujaingia</translation>
    </message>
    <message id="KRA did not return a CMC key.">
        <source></source>
        <translation>KRA haikurudisha ufunguo wa CMC.</translation>
    </message>
    <message id="Another pharmacy signed in meanwhile. Initialise the device again.">
        <source></source>
        <translation>Famasia nyingine iliingia wakati huo. Anzisha kifaa tena.</translation>
    </message>
    <message id="The CMC key could not be stored safely on this computer.">
        <source></source>
        <translation>Ufunguo wa CMC haukuweza kuhifadhiwa salama kwenye kompyuta hii.</translation>
    </message>
    <message id="The M-Pesa keys could not be stored safely on this computer.">
        <source></source>
        <translation>Funguo za M-Pesa hazikuweza kuhifadhiwa salama kwenye kompyuta hii.</translation>
    </message>
    <message id="signed out">
        <source></source>
        <translation>umetoka</translation>
    </message>
    <message id="The SMS API key could not be stored safely on this computer.">
        <source></source>
        <translation>Ufunguo wa API ya SMS haukuweza kuhifadhiwa salama kwenye kompyuta hii.</translation>
    </message>
    <message id="Set up SMS in Online Services first.">
        <source></source>
        <translation>Weka SMS kwanza kwenye Huduma za Mtandaoni.</translation>
    </message>
    <message id="Page %1 of %2">
        <source></source>
        <translation>Ukurasa %1 kati ya %2</translation>
    </message>
    <message id="The database needs attention">
        <source></source>
        <translation>Hifadhidata inahitaji kushughulikiwa</translation>
    </message>
    <message id="The daily copy of %1 failed its check, so it was kept apart. Restore a backup or an earlier daily copy.">
        <source></source>
        <translation>Nakala ya kila siku ya %1 haikupita ukaguzi, kwa hiyo imewekwa kando. Rejesha nakala rudufu au nakala ya kila siku ya awali.</translation>
    </message>
    <message id="%1 expired batch still in stock">
        <source></source>
        <translation>Batch %1 iliyoisha muda bado iko dukani</translation>
    </message>
    <message id="%1 expired batches still in stock">
        <source></source>
        <translation>Batch %1 zilizoisha muda bado ziko dukani</translation>
    </message>
    <message id="Take them off the shelf, then return or write them off.">
        <source></source>
        <translation>Ziondoe kwenye rafu, kisha uzirudishe au uzifute kwenye hesabu.</translation>
    </message>
    <message id="%1 batch expire within 30 days">
        <source></source>
        <translation>Batch %1 inaisha muda ndani ya siku 30</translation>
    </message>
    <message id="%1 batches expire within 30 days">
        <source></source>
        <translation>Batch %1 zinaisha muda ndani ya siku 30</translation>
    </message>
    <message id="Sell these first or arrange returns with suppliers.">
        <source></source>
        <translation>Ziuze kwanza au panga kuzirudisha kwa wasambazaji.</translation>
    </message>
    <message id="%1 medicine is at or below the reorder level">
        <source></source>
        <translation>Dawa %1 imefikia au iko chini ya kiwango cha kuagiza upya</translation>
    </message>
    <message id="%1 medicines are at or below the reorder level">
        <source></source>
        <translation>Dawa %1 zimefikia au ziko chini ya kiwango cha kuagiza upya</translation>
    </message>
    <message id="Smart Reorder suggests how much to order from whom.">
        <source></source>
        <translation>Kuagiza kwa Busara kunapendekeza kiasi cha kuagiza na kutoka kwa nani.</translation>
    </message>
    <message id="%1 refill due or overdue">
        <source></source>
        <translation>Ujazaji %1 wa dawa umefika au umepita muda</translation>
    </message>
    <message id="%1 refills due or overdue">
        <source></source>
        <translation>Ujazaji %1 wa dawa umefika au umepita muda</translation>
    </message>
    <message id="Call or SMS the patients.">
        <source></source>
        <translation>Wapigie simu wagonjwa au uwatumie SMS.</translation>
    </message>
    <message id="%1 customer owes for more than 60 days">
        <source></source>
        <translation>Mteja %1 anadaiwa kwa zaidi ya siku 60</translation>
    </message>
    <message id="%1 customers owe for more than 60 days">
        <source></source>
        <translation>Wateja %1 wanadaiwa kwa zaidi ya siku 60</translation>
    </message>
    <message id="Send reminders from Debts &amp; Payments.">
        <source></source>
        <translation>Tuma vikumbusho kutoka Madeni na Malipo.</translation>
    </message>
    <message id="Fridge temperature not logged today">
        <source></source>
        <translation>Joto la friji halijarekodiwa leo</translation>
    </message>
    <message id="Vaccines and insulin need two readings a day.">
        <source></source>
        <translation>Chanjo na insulini zinahitaji vipimo viwili kwa siku.</translation>
    </message>
    <message id="The last try failed: %1">
        <source></source>
        <translation>Jaribio la mwisho halikufaulu: %1</translation>
    </message>
    <message id="Last backup %1: the computer's clock was or is wrong. Set it right and make a backup now. The last try failed: %2">
        <source></source>
        <translation>Nakala rudufu ya mwisho %1: saa ya kompyuta ilikuwa au ina makosa. Irekebishe na uhifadhi nakala sasa. Jaribio la mwisho halikufaulu: %2</translation>
    </message>
    <message id="No backup today">
        <source></source>
        <translation>Hakuna nakala rudufu leo</translation>
    </message>
    <message id="Last backup %1. The last try failed: %2">
        <source></source>
        <translation>Nakala rudufu ya mwisho %1. Jaribio la mwisho halikufaulu: %2</translation>
    </message>
    <message id="Last backup %1.">
        <source></source>
        <translation>Nakala rudufu ya mwisho %1.</translation>
    </message>
    <message id="The last backup left 1 attached file out">
        <source></source>
        <translation>Nakala rudufu ya mwisho iliacha faili 1 iliyoambatishwa</translation>
    </message>
    <message id="The last backup left %1 attached files out">
        <source></source>
        <translation>Nakala rudufu ya mwisho iliacha faili %1 zilizoambatishwa</translation>
    </message>
    <message id="Not in it: %1. Rename or move them, then back up again.">
        <source></source>
        <translation>Hazimo: %1. Zipe majina mengine au uzihamishe, kisha uhifadhi nakala tena.</translation>
    </message>
    <message id="%1 sale not yet sent to KRA eTIMS">
        <source></source>
        <translation>Mauzo %1 bado hayajatumwa kwa eTIMS ya KRA</translation>
    </message>
    <message id="%1 sales not yet sent to KRA eTIMS">
        <source></source>
        <translation>Mauzo %1 bado hayajatumwa kwa eTIMS ya KRA</translation>
    </message>
    <message id="They are sent automatically when the internet is back.">
        <source></source>
        <translation>Yatatumwa yenyewe intaneti ikirudi.</translation>
    </message>
    <message id="Tillora %1 is available">
        <source></source>
        <translation>Tillora %1 inapatikana</translation>
    </message>
    <message id="Download it from %1.">
        <source></source>
        <translation>Ipakue kutoka %1.</translation>
    </message>
    <message id="Not part of this version yet">
        <source></source>
        <translation>Bado haimo kwenye toleo hili</translation>
    </message>
    <message id="The receipt could not be laid out.">
        <source></source>
        <translation>Risiti haikuweza kupangwa.</translation>
    </message>
    <message id="All clear. Nothing needs attention.">
        <source></source>
        <translation>Kila kitu kiko sawa. Hakuna kinachohitaji kushughulikiwa.</translation>
    </message>
    <message id="Needs attention (%1)">
        <source></source>
        <translation>Vinahitaji kushughulikiwa (%1)</translation>
    </message>
    <message id="Please wait">
        <source></source>
        <translation>Tafadhali subiri</translation>
    </message>
    <message id="Loading 3,500+ medicines…">
        <source></source>
        <translation>Inapakia dawa 3,500+…</translation>
    </message>
    <message id="Finish setup">
        <source></source>
        <translation>Maliza kuweka</translation>
    </message>
    <message id="Some of its screens are not part of this version yet">
        <source></source>
        <translation>Baadhi ya skrini zake bado hazimo kwenye toleo hili</translation>
    </message>
    <message id="Record not found.">
        <source></source>
        <translation>Rekodi haikupatikana.</translation>
    </message>
    <message id="&quot;%1&quot; is not a number. Enter the quantity of %2 to return.">
        <source></source>
        <translation>&quot;%1&quot; si nambari. Weka idadi ya %2 ya kurudisha.</translation>
    </message>
    <message id="You can return at most %1 of %2.">
        <source></source>
        <translation>Unaweza kurudisha %2 zisizozidi %1.</translation>
    </message>
    <message id="%1 was sold in whole units. Enter a whole number to return.">
        <source></source>
        <translation>%1 iliuzwa kwa vipande kamili. Weka nambari kamili ya kurudisha.</translation>
    </message>
    <message id="Enter a quantity to return.">
        <source></source>
        <translation>Weka idadi ya kurudisha.</translation>
    </message>
    <message id="Only the owner can set manager PINs.">
        <source></source>
        <translation>Mmiliki pekee ndiye anayeweza kuweka PIN za meneja.</translation>
    </message>
    <message id="Use 4 to 6 digits.">
        <source></source>
        <translation>Tumia tarakimu 4 hadi 6.</translation>
    </message>
    <message id="No matching record found.">
        <source></source>
        <translation>Hakuna rekodi inayolingana.</translation>
    </message>
    <message id="The manager PIN cannot be stored safely on this computer: its secret store cannot be written.">
        <source></source>
        <translation>PIN ya meneja haiwezi kuhifadhiwa salama kwenye kompyuta hii: hifadhi yake ya siri haiwezi kuandikwa.</translation>
    </message>
    <message id="A discount of %1%">
        <source></source>
        <translation>Punguzo la %1%</translation>
    </message>
    <message id="Your limit is %1%.">
        <source></source>
        <translation>Kikomo chako ni %1%.</translation>
    </message>
    <message id="The sign-in answer carried no session. Try again.">
        <source></source>
        <translation>Jibu la kuingia halikuleta kipindi. Jaribu tena.</translation>
    </message>
    <message id="The sign-in could not be kept safely on this computer.">
        <source></source>
        <translation>Kuingia hakukuweza kuhifadhiwa salama kwenye kompyuta hii.</translation>
    </message>
    <message id="That password is not right.">
        <source></source>
        <translation>Nenosiri hilo si sahihi.</translation>
    </message>
    <message id="Enter the credit limit in figures.">
        <source></source>
        <translation>Weka kikomo cha mkopo kwa tarakimu.</translation>
    </message>
    <message id="A credit limit cannot be below zero. Enter 0 for no limit.">
        <source></source>
        <translation>Kikomo cha mkopo hakiwezi kuwa chini ya sifuri. Weka 0 kwa kutokuwa na kikomo.</translation>
    </message>
    <message id="This customer is no longer there.">
        <source></source>
        <translation>Mteja huyu hayupo tena.</translation>
    </message>
    <message id="That is more than the balance of %1.">
        <source></source>
        <translation>Hicho ni zaidi ya salio la %1.</translation>
    </message>
    <message id="The credit limit cannot be below 0.">
        <source></source>
        <translation>Kikomo cha mkopo hakiwezi kuwa chini ya 0.</translation>
    </message>
    <message id="Type the date of birth as YYYY-MM-DD, between 1900 and today.">
        <source></source>
        <translation>Andika tarehe ya kuzaliwa kama YYYY-MM-DD, kati ya 1900 na leo.</translation>
    </message>
    <message id="The report could not be printed.">
        <source></source>
        <translation>Ripoti haikuweza kuchapishwa.</translation>
    </message>
    <message id="%1 (first %2 shown)">
        <source></source>
        <translation>%1 (%2 za kwanza zimeonyeshwa)</translation>
    </message>
    <message id="%1 · batch %2">
        <source></source>
        <translation>%1 · batch %2</translation>
    </message>
    <message id="Worth %1 · %2 off what is owed · give back %3">
        <source></source>
        <translation>Thamani %1 · %2 kutoka kwenye deni · rudisha %3</translation>
    </message>
    <message id="Worth %1 · give back %2">
        <source></source>
        <translation>Thamani %1 · rudisha %2</translation>
    </message>
    <message id="%1 · sold %2 at %3">
        <source></source>
        <translation>%1 · ziliuzwa %2 kwa %3</translation>
    </message>
    <message id="%1 · sold %2 at %3 · batch %4">
        <source></source>
        <translation>%1 · ziliuzwa %2 kwa %3 · batch %4</translation>
    </message>
    <message id="A shift is open already. Close it before opening another.">
        <source></source>
        <translation>Zamu tayari iko wazi. Ifunge kabla ya kufungua nyingine.</translation>
    </message>
    <message id="This shift has been closed already.">
        <source></source>
        <translation>Zamu hii imeshafungwa.</translation>
    </message>
    <message id="The label could not be laid out.">
        <source></source>
        <translation>Lebo haikuweza kupangwa.</translation>
    </message>
    <message id="The label could not be printed. Check the printer and try again.">
        <source></source>
        <translation>Lebo haikuweza kuchapishwa. Kagua printa kisha ujaribu tena.</translation>
    </message>
    <message id="Entries of this register cannot be changed.">
        <source></source>
        <translation>Maingizo ya rejista hii hayawezi kubadilishwa.</translation>
    </message>
    <message id="This document no longer exists.">
        <source></source>
        <translation>Hati hii haipo tena.</translation>
    </message>
    <message id="This document is closed and can no longer be changed.">
        <source></source>
        <translation>Hati hii imefungwa na haiwezi kubadilishwa tena.</translation>
    </message>
    <message id="This batch is no longer in stock records.">
        <source></source>
        <translation>Batch hii haimo tena kwenye rekodi za bidhaa.</translation>
    </message>
    <message id="Write off this batch?">
        <source></source>
        <translation>Futa batch hii kwenye hesabu?</translation>
    </message>
    <message id="%1 of %2 will be removed from stock and logged as Expired.">
        <source></source>
        <translation>%1 ya %2 zitaondolewa kwenye bidhaa na kurekodiwa kama Zilizoisha muda.</translation>
    </message>
    <message id="Discount this batch by (%)">
        <source></source>
        <translation>Punguza bei ya batch hii kwa (%)</translation>
    </message>
    <message id="e.g. 20">
        <source></source>
        <translation>mfano 20</translation>
    </message>
    <message id="A supplier of these medicines no longer exists.">
        <source></source>
        <translation>Msambazaji wa dawa hizi hayupo tena.</translation>
    </message>
    <message id="This medicine is no longer in the catalogue.">
        <source></source>
        <translation>Dawa hii haimo tena kwenye katalogi.</translation>
    </message>
    <message id="The stock card could not be printed.">
        <source></source>
        <translation>Kadi ya bidhaa haikuweza kuchapishwa.</translation>
    </message>
    <message id="%1: there is no stock to convert.">
        <source></source>
        <translation>%1: hakuna bidhaa ya kubadilisha.</translation>
    </message>
    <message id="Units in each pack you counted">
        <source></source>
        <translation>Vipande katika kila pakiti uliyohesabu</translation>
    </message>
    <message id="e.g. 100">
        <source></source>
        <translation>mfano 100</translation>
    </message>
    <message id="Convert stock?">
        <source></source>
        <translation>Badilisha bidhaa?</translation>
    </message>
    <message id="%1: quantities will be multiplied by %2 and prices divided by %2. Do this only once.">
        <source></source>
        <translation>%1: idadi zitazidishwa kwa %2 na bei zitagawanywa kwa %2. Fanya hivi mara moja tu.</translation>
    </message>
    <message id="Convert">
        <source></source>
        <translation>Badilisha</translation>
    </message>
    <message id="Update prices?">
        <source></source>
        <translation>Sasisha bei?</translation>
    </message>
    <message id="%1 batches will get a price of cost plus %2%.">
        <source></source>
        <translation>Batch %1 zitapata bei ya gharama pamoja na %2%.</translation>
    </message>
    <message id="Update">
        <source></source>
        <translation>Sasisha</translation>
    </message>
    <message id="Batch placed on hold">
        <source></source>
        <translation>Batch imezuiwa</translation>
    </message>
    <message id="Release this batch?">
        <source></source>
        <translation>Achilia batch hii?</translation>
    </message>
    <message id="%1 can be sold again.">
        <source></source>
        <translation>%1 inaweza kuuzwa tena.</translation>
    </message>
    <message id="Enter a credit note value of at most %1.">
        <source></source>
        <translation>Weka thamani ya hati ya salio isiyozidi %1.</translation>
    </message>
    <message id="Enter a credit note value from 0 to %1.">
        <source></source>
        <translation>Weka thamani ya hati ya salio kuanzia 0 hadi %1.</translation>
    </message>
    <message id="This supplier is no longer on record. Choose the supplier again.">
        <source></source>
        <translation>Msambazaji huyu hayupo tena kwenye rekodi. Chagua msambazaji tena.</translation>
    </message>
    <message id="%1 holds nothing now: it was sold or counted since the list was read. Close this window and choose from the list again.">
        <source></source>
        <translation>%1 haina kitu sasa: iliuzwa au kuhesabiwa tangu orodha iliposomwa. Funga dirisha hili na uchague kutoka kwenye orodha tena.</translation>
    </message>
    <message id="The credit note could not be numbered. Try again.">
        <source></source>
        <translation>Hati ya salio haikuweza kupewa nambari. Jaribu tena.</translation>
    </message>
    <message id="%1 units, worth %2 at cost.">
        <source></source>
        <translation>Vipande %1, thamani %2 kwa bei ya gharama.</translation>
    </message>
    <message id="Up to %1">
        <source></source>
        <translation>Hadi %1</translation>
    </message>
    <message id="Patient, prescriber and registration number are required.">
        <source></source>
        <translation>Mgonjwa, daktari aliyeandika na nambari ya usajili vinahitajika.</translation>
    </message>
    <message id="A patient ID number is required for controlled medicines.">
        <source></source>
        <translation>Nambari ya kitambulisho cha mgonjwa inahitajika kwa dawa zinazodhibitiwa.</translation>
    </message>
    <message id="Check the quantity and price on every line.">
        <source></source>
        <translation>Kagua idadi na bei kwenye kila mstari.</translation>
    </message>
    <message id="%1: the discount is not an amount.">
        <source></source>
        <translation>%1: punguzo si kiasi.</translation>
    </message>
    <message id="%1: the discount of %2 is more than the line's amount of %3.">
        <source></source>
        <translation>%1: punguzo la %2 ni zaidi ya kiasi cha mstari cha %3.</translation>
    </message>
    <message id="The bill discount is not an amount.">
        <source></source>
        <translation>Punguzo la jumla si kiasi.</translation>
    </message>
    <message id="The bill discount cannot be more than 100%.">
        <source></source>
        <translation>Punguzo la jumla haliwezi kuzidi 100%.</translation>
    </message>
    <message id="The bill discount of %1 is more than the bill of %2.">
        <source></source>
        <translation>Punguzo la jumla la %1 ni zaidi ya bili ya %2.</translation>
    </message>
    <message id="%1: the amount is not a number.">
        <source></source>
        <translation>%1: kiasi si nambari.</translation>
    </message>
    <message id="This sale is not fully paid. Choose a customer to put the balance on their account.">
        <source></source>
        <translation>Mauzo haya hayajalipwa kikamilifu. Chagua mteja ili salio liwekwe kwenye akaunti yake.</translation>
    </message>
    <message id="Change of %1 can only be given from cash. Lower the other payments to the amount due.">
        <source></source>
        <translation>Chenji ya %1 inaweza kutolewa kutoka pesa taslimu tu. Punguza malipo mengine hadi kiasi kinachodaiwa.</translation>
    </message>
    <message id="The other payments cover the whole sale: give back the cash of %1 and set the cash to 0.">
        <source></source>
        <translation>Malipo mengine yanalipia mauzo yote: rudisha pesa taslimu %1 na uweke taslimu kuwa 0.</translation>
    </message>
    <message id="%1: only %2 left in sellable stock.">
        <source></source>
        <translation>%1: zimebaki %2 tu kwenye bidhaa zinazouzika.</translation>
    </message>
    <message id="The held sales could not be read, so they were left as they are. The stored text is not JSON.">
        <source></source>
        <translation>Mauzo yaliyosimamishwa hayakuweza kusomwa, kwa hiyo yameachwa kama yalivyo. Maandishi yaliyohifadhiwa si JSON.</translation>
    </message>
    <message id="The held sales could not be read, so they were left as they are. The stored value is not a list.">
        <source></source>
        <translation>Mauzo yaliyosimamishwa hayakuweza kusomwa, kwa hiyo yameachwa kama yalivyo. Thamani iliyohifadhiwa si orodha.</translation>
    </message>
    <message id="%1 has a recorded allergy: %2.">
        <source></source>
        <translation>%1 ana mzio uliorekodiwa: %2.</translation>
    </message>
    <message id="Medicine: %1 (%2)">
        <source></source>
        <translation>Dawa: %1 (%2)</translation>
    </message>
    <message id="This check compares names only. The pharmacist must decide.">
        <source></source>
        <translation>Ukaguzi huu unalinganisha majina tu. Mfamasia ndiye anayeamua.</translation>
    </message>
    <message id="Selling price for %1">
        <source></source>
        <translation>Bei ya kuuza ya %1</translation>
    </message>
    <message id="No price saved yet. It will be kept for next time.">
        <source></source>
        <translation>Bado hakuna bei iliyohifadhiwa. Itahifadhiwa kwa wakati ujao.</translation>
    </message>
    <message id="%1 is out of stock (or only expired or held batches are left). Receive stock in New Purchase (F6).">
        <source></source>
        <translation>%1 imekwisha dukani (au zimebaki batch zilizoisha muda au zilizozuiwa tu). Pokea bidhaa kwenye Ununuzi Mpya (F6).</translation>
    </message>
    <message id="%1 is out of stock and no other %2 is in stock.">
        <source></source>
        <translation>%1 imekwisha dukani na hakuna %2 nyingine iliyopo.</translation>
    </message>
    <message id="%1 is out of stock">
        <source></source>
        <translation>%1 imekwisha dukani</translation>
    </message>
    <message id="Same generic (%1) in stock:">
        <source></source>
        <translation>Dawa ya jina la kisayansi lilelile (%1) iliyopo:</translation>
    </message>
    <message id="No internet connection.">
        <source></source>
        <translation>Hakuna muunganisho wa intaneti.</translation>
    </message>
    <message id="The secure connection to Safaricom could not be checked.">
        <source></source>
        <translation>Muunganisho salama na Safaricom haukuweza kuthibitishwa.</translation>
    </message>
    <message id="M-Pesa address: %1">
        <source></source>
        <translation>Anwani ya M-Pesa: %1</translation>
    </message>
    <message id="M-Pesa did not answer in time. Ask the customer whether a prompt came to their phone; if none came, send it again, else check the M-Pesa message before completing.">
        <source></source>
        <translation>M-Pesa haikujibu kwa wakati. Muulize mteja kama ombi lilifika kwenye simu yake; kama halikufika, litume tena, la sivyo kagua ujumbe wa M-Pesa kabla ya kukamilisha.</translation>
    </message>
    <message id="M-Pesa's answer was too large to read. Try again.">
        <source></source>
        <translation>Jibu la M-Pesa lilikuwa kubwa mno kusomwa. Jaribu tena.</translation>
    </message>
    <message id="Set up M-Pesa in Online Services first.">
        <source></source>
        <translation>Weka M-Pesa kwanza kwenye Huduma za Mtandaoni.</translation>
    </message>
    <message id="Type the customer's M-Pesa number, e.g. 0712 345 678.">
        <source></source>
        <translation>Andika nambari ya M-Pesa ya mteja, mfano 0712 345 678.</translation>
    </message>
    <message id="Nothing to ask for: the amount must be above 0.">
        <source></source>
        <translation>Hakuna cha kuomba: kiasi lazima kiwe zaidi ya 0.</translation>
    </message>
    <message id="M-Pesa's answer could not be read (HTTP %1). Check the customer's phone before sending the prompt again.">
        <source></source>
        <translation>Jibu la M-Pesa halikuweza kusomwa (HTTP %1). Kagua simu ya mteja kabla ya kutuma ombi tena.</translation>
    </message>
    <message id="M-Pesa accepted the prompt without a checkout number, so its payment cannot be followed. Check the M-Pesa message before completing.">
        <source></source>
        <translation>M-Pesa ilikubali ombi bila nambari ya malipo, kwa hiyo malipo yake hayawezi kufuatiliwa. Kagua ujumbe wa M-Pesa kabla ya kukamilisha.</translation>
    </message>
    <message id="Something went wrong. Try again; if it keeps happening, restart Tillora.">
        <source></source>
        <translation>Kuna hitilafu. Jaribu tena; ikiendelea kutokea, anzisha Tillora upya.</translation>
    </message>
    <message id="The database could not be written (%1). Nothing was saved; try again.">
        <source></source>
        <translation>Hifadhidata haikuweza kuandikwa (%1). Hakuna kilichohifadhiwa; jaribu tena.</translation>
    </message>
    <message id="%1 takes at most %2 figures.">
        <source></source>
        <translation>%1 inachukua tarakimu zisizozidi %2.</translation>
    </message>
    <message id="%1 cannot be below 0.">
        <source></source>
        <translation>%1 haiwezi kuwa chini ya 0.</translation>
    </message>
    <message id="%1 takes a number: &quot;%2&quot; is not one.">
        <source></source>
        <translation>%1 inachukua nambari: &quot;%2&quot; si nambari.</translation>
    </message>
    <message id="%1 takes no more figures.">
        <source></source>
        <translation>%1 haichukui tarakimu zaidi.</translation>
    </message>
    <message id="This field">
        <source></source>
        <translation>Sehemu hii</translation>
    </message>
    <message id="Upload address: %1">
        <source></source>
        <translation>Anwani ya kupakia: %1</translation>
    </message>
    <message id="eTIMS address: %1">
        <source></source>
        <translation>Anwani ya eTIMS: %1</translation>
    </message>
    <message id="KRA: %1 %2">
        <source></source>
        <translation>KRA: %1 %2</translation>
    </message>
    <message id="KRA: %1">
        <source></source>
        <translation>KRA: %1</translation>
    </message>
    <message id="Callback address: %1">
        <source></source>
        <translation>Anwani ya kurudisha majibu: %1</translation>
    </message>
    <message id="SMS address: %1">
        <source></source>
        <translation>Anwani ya SMS: %1</translation>
    </message>
    <message id="Sales %1  |  %2">
        <source></source>
        <translation>Mauzo %1  |  %2</translation>
    </message>
    <message id="%1 · batch %2 · received %3 at %4">
        <source></source>
        <translation>%1 · batch %2 · zilipokelewa %3 kwa %4</translation>
    </message>
    <message id="%1 · by %2">
        <source></source>
        <translation>%1 · na %2</translation>
    </message>
    <message id="%1 already uses code %2.">
        <source></source>
        <translation>%1 tayari inatumia msimbo %2.</translation>
    </message>
    <message id="Batch %1">
        <source></source>
        <translation>Batch %1</translation>
    </message>
    <message id="Restoring a copy cannot help: it would be written into this same folder. Close the program and start it again once the cause is put right.">
        <source></source>
        <translation>Kurejesha nakala hakuwezi kusaidia: ingeandikwa kwenye folda hii hii. Funga programu kisha uianzishe tena baada ya chanzo kurekebishwa.</translation>
    </message>
    <message id="Nothing was saved: %1 Free some space on that drive, then try again.">
        <source></source>
        <translation>Hakuna kilichohifadhiwa: %1 Ondoa vitu ili kupata nafasi kwenye diski hiyo, kisha ujaribu tena.</translation>
    </message>
    <message id="This user of the computer may not read the database file &quot;%1&quot; (%2). Give this user the right to read and change the data folder &quot;%3&quot; and the files in it, then start Tillora again.">
        <source></source>
        <translation>Mtumiaji huyu wa kompyuta haruhusiwi kusoma faili ya hifadhidata &quot;%1&quot; (%2). Mpe mtumiaji huyu ruhusa ya kusoma na kubadilisha folda ya data &quot;%3&quot; pamoja na faili zilizomo, kisha uanzishe Tillora tena.</translation>
    </message>
    <message id="This user of the computer may not open Tillora's data folder &quot;%1&quot; (%2). Give this user the right to read and change the folder and the files in it, then start Tillora again.">
        <source></source>
        <translation>Mtumiaji huyu wa kompyuta haruhusiwi kufungua folda ya data ya Tillora &quot;%1&quot; (%2). Mpe mtumiaji huyu ruhusa ya kusoma na kubadilisha folda hiyo pamoja na faili zilizomo, kisha uanzishe Tillora tena.</translation>
    </message>
    <message id="The data folder &quot;%1&quot; could not be created: %2.">
        <source></source>
        <translation>Folda ya data &quot;%1&quot; haikuweza kutengenezwa: %2.</translation>
    </message>
    <message id="Price list %1 imported. Added: %2, updated: %3.">
        <source></source>
        <translation>Orodha ya bei %1 imeletwa. Zilizoongezwa: %2, zilizosasishwa: %3.</translation>
    </message>
    <message id="Shift opened. This pharmacy now works in shifts: from now on every sale needs an open shift.">
        <source></source>
        <translation>Zamu imefunguliwa. Famasia hii sasa inafanya kazi kwa zamu: kuanzia sasa kila mauzo yanahitaji zamu iliyo wazi.</translation>
    </message>
    <message id="Type a name and a valid email.">
        <source></source>
        <translation>Andika jina na barua pepe sahihi.</translation>
    </message>
    <message id="The password needs at least 6 characters.">
        <source></source>
        <translation>Nenosiri linahitaji angalau herufi 6.</translation>
    </message>
    <message id="Tick at least one screen they can open.">
        <source></source>
        <translation>Weka alama kwenye angalau skrini moja anayoweza kufungua.</translation>
    </message>
    <message id="The two PINs are different.">
        <source></source>
        <translation>PIN hizo mbili hazifanani.</translation>
    </message>
    <message id="Time">
        <source></source>
        <translation>Saa</translation>
    </message>
    <message id="Action">
        <source></source>
        <translation>Kitendo</translation>
    </message>
    <message id="Detail">
        <source></source>
        <translation>Maelezo</translation>
    </message>
    <message id="Unpaid walk-in receipt">
        <source></source>
        <translation>Risiti ya mteja wa papo hapo isiyolipwa</translation>
    </message>
    <message id="You owe no supplier anything.">
        <source></source>
        <translation>Huna deni la msambazaji yeyote.</translation>
    </message>
    <message id="No customer owes anything.">
        <source></source>
        <translation>Hakuna mteja anayedaiwa.</translation>
    </message>
    <message id="There is no payment method to record this payment in. Add one first.">
        <source></source>
        <translation>Hakuna njia ya malipo ya kurekodi malipo haya. Ongeza moja kwanza.</translation>
    </message>
    <message id="Give the promotion a name.">
        <source></source>
        <translation>Ipe promosheni jina.</translation>
    </message>
    <message id="The discount must be between 1% and 90%.">
        <source></source>
        <translation>Punguzo lazima liwe kati ya 1% na 90%.</translation>
    </message>
    <message id="Choose what the promotion is for.">
        <source></source>
        <translation>Chagua promosheni ni ya nini.</translation>
    </message>
    <message id="Type dates as YYYY-MM-DD.">
        <source></source>
        <translation>Andika tarehe kama YYYY-MM-DD.</translation>
    </message>
    <message id="The end day is before the start day.">
        <source></source>
        <translation>Siku ya mwisho iko kabla ya siku ya kuanza.</translation>
    </message>
    <message id="Awaiting payment">
        <source></source>
        <translation>Inasubiri malipo</translation>
    </message>
    <message id="Sold per day">
        <source></source>
        <translation>Inayouzwa kwa siku</translation>
    </message>
    <message id="Days left">
        <source></source>
        <translation>Siku zilizobaki</translation>
    </message>
    <message id="No sales in this period">
        <source></source>
        <translation>Hakuna mauzo katika kipindi hiki</translation>
    </message>
    <message id="Choose a supplier and add at least one medicine.">
        <source></source>
        <translation>Chagua msambazaji na uongeze angalau dawa moja.</translation>
    </message>
    <message id="Enter who it is for and add at least one medicine.">
        <source></source>
        <translation>Andika ni ya nani na uongeze angalau dawa moja.</translation>
    </message>
    <message id="Add at least one medicine.">
        <source></source>
        <translation>Ongeza angalau dawa moja.</translation>
    </message>
    <message id="On hand">
        <source></source>
        <translation>Iliyopo</translation>
    </message>
    <message id="Delete this pack">
        <source></source>
        <translation>Futa kifurushi hiki</translation>
    </message>
    <message id="A backup is running. Wait for it to finish, then restore.">
        <source></source>
        <translation>Nakala rudufu inatengenezwa. Subiri iishe, kisha urejeshe.</translation>
    </message>
    <message id="Sales are being sent to KRA eTIMS. Wait a moment, then restore.">
        <source></source>
        <translation>Mauzo yanatumwa kwa eTIMS ya KRA. Subiri kidogo, kisha urejeshe.</translation>
    </message>
    <message id="Your account is not allowed to export. Ask the owner.">
        <source></source>
        <translation>Akaunti yako hairuhusiwi kuhamisha data. Muulize mmiliki.</translation>
    </message>
    <message id="%1  |  Dr %2">
        <source></source>
        <translation>%1  |  Dkt %2</translation>
    </message>
    <message id="%1  |  Member %2  |  Inv %3">
        <source></source>
        <translation>%1  |  Mwanachama %2  |  Ankara %3</translation>
    </message>
    <message id="Claim %1, co-pay %2">
        <source></source>
        <translation>Dai %1, mchango wa mgonjwa %2</translation>
    </message>
    <message id="Due %1  |  Every %2 days  |  %3">
        <source></source>
        <translation>Inatakiwa %1  |  Kila siku %2  |  %3</translation>
    </message>
    <message id="The printer &quot;%1&quot; refused the job.">
        <source></source>
        <translation>Printa &quot;%1&quot; imekataa kazi hii.</translation>
    </message>
    <message id="The printer &quot;%1&quot; is not installed on this computer.">
        <source></source>
        <translation>Printa &quot;%1&quot; haijasakinishwa kwenye kompyuta hii.</translation>
    </message>
    <message id="The printer &quot;%1&quot; is offline or not ready.">
        <source></source>
        <translation>Printa &quot;%1&quot; haiko mtandaoni au haiko tayari.</translation>
    </message>
    <message id="No printer is installed on this computer. Add the printer in the system's printer settings, then print again.">
        <source></source>
        <translation>Hakuna printa iliyosakinishwa kwenye kompyuta hii. Ongeza printa kwenye mipangilio ya printa ya mfumo, kisha uchapishe tena.</translation>
    </message>
    <message id="Nothing was printed. %1">
        <source></source>
        <translation>Hakuna kilichochapishwa. %1</translation>
    </message>
    <message id="Log file">
        <source></source>
        <translation>Faili ya kumbukumbu (log)</translation>
    </message>
    <message id="Show in its folder">
        <source></source>
        <translation>Onyesha kwenye folda yake</translation>
    </message>
    <message id="When something goes wrong, send the log file and the Device ID to support.">
        <source></source>
        <translation>Kitu kikienda vibaya, tuma faili ya kumbukumbu (log) na Device ID kwa timu ya msaada.</translation>
    </message>
    <message id="Stock card: %1">
        <source></source>
        <translation>Kadi ya bidhaa: %1</translation>
    </message>
    <message id="Stock card: %1 (batch %2)">
        <source></source>
        <translation>Kadi ya bidhaa: %1 (batch %2)</translation>
    </message>
    <message id="The last automatic backup failed: %1">
        <source></source>
        <translation>Nakala rudufu ya mwisho ya moja kwa moja imeshindikana: %1</translation>
    </message>
    <message id="opening float">
        <source></source>
        <translation>pesa ya kuanzia</translation>
    </message>
    <message id="cash counted">
        <source></source>
        <translation>pesa taslimu zilizohesabiwa</translation>
    </message>
    <message id="Z REPORT">
        <source></source>
        <translation>RIPOTI YA Z</translation>
    </message>
    <message id="Expected cash">
        <source></source>
        <translation>Pesa taslimu inayotarajiwa</translation>
    </message>
    <message id="Counted cash">
        <source></source>
        <translation>Pesa taslimu zilizohesabiwa</translation>
    </message>
    <message id="Closed by %1">
        <source></source>
        <translation>Imefungwa na %1</translation>
    </message>
    <message id="Loading medicines…">
        <source></source>
        <translation>Inapakia dawa…</translation>
    </message>
    <message id="The backup could not be made.">
        <source></source>
        <translation>Nakala rudufu haikuweza kutengenezwa.</translation>
    </message>
    <message id="Choose where to keep backups">
        <source></source>
        <translation>Chagua mahali pa kuweka nakala rudufu</translation>
    </message>
    <message id="The backup file could not be read (%1).">
        <source></source>
        <translation>Faili ya nakala rudufu haikuweza kusomwa (%1).</translation>
    </message>
    <message id="The server's certificate could not be checked.">
        <source></source>
        <translation>Cheti cha seva hakikuweza kuthibitishwa.</translation>
    </message>
    <message id="The server did not answer in time.">
        <source></source>
        <translation>Seva haikujibu kwa wakati.</translation>
    </message>
    <message id="The server's answer was too large.">
        <source></source>
        <translation>Jibu la seva lilikuwa kubwa mno.</translation>
    </message>
    <message id="Online backup is off.">
        <source></source>
        <translation>Nakala rudufu mtandaoni imezimwa.</translation>
    </message>
    <message id="No internet connection; will try with the next backup.">
        <source></source>
        <translation>Hakuna intaneti; itajaribu tena kwenye nakala rudufu inayofuata.</translation>
    </message>
    <message id="The work could not be finished.">
        <source></source>
        <translation>Kazi haikuweza kukamilika.</translation>
    </message>
    <message id="Tillora is restoring a backup and will restart in a moment.">
        <source></source>
        <translation>Tillora inarejesha nakala rudufu na itaanza upya baada ya muda mfupi.</translation>
    </message>
    <message id="A restore or backup of this page is already under way.">
        <source></source>
        <translation>Urejeshaji au nakala rudufu ya ukurasa huu tayari inaendelea.</translation>
    </message>
    <message id="This computer gives no folder for the program's data.">
        <source></source>
        <translation>Kompyuta hii haitoi folda ya data ya programu.</translation>
    </message>
    <message id="The address has no server name.">
        <source></source>
        <translation>Anwani haina jina la seva.</translation>
    </message>
    <message id="The address may not hold a user name or password.">
        <source></source>
        <translation>Anwani haiwezi kuwa na jina la mtumiaji au nenosiri.</translation>
    </message>
    <message id="%1 of %2 messages accepted by the SMS provider.">
        <source></source>
        <translation>Ujumbe %1 kati ya %2 umekubaliwa na mtoa huduma wa SMS.</translation>
    </message>
    <message id="The data could not be opened: %1">
        <source></source>
        <translation>Data haikuweza kufunguliwa: %1</translation>
    </message>
    <message id="The start-up did not finish.">
        <source></source>
        <translation>Kuanza kwa programu hakukukamilika.</translation>
    </message>
    <message id="The data could not be opened.">
        <source></source>
        <translation>Data haikuweza kufunguliwa.</translation>
    </message>
    <message id="The cash drawer could not be opened: %1">
        <source></source>
        <translation>Droo ya pesa haikuweza kufunguliwa: %1</translation>
    </message>
    <message id="Set up your pharmacy">
        <source></source>
        <translation>Andaa famasia yako</translation>
    </message>
    <message id="We load the full Kenyan medicine list into your stock. Add prices and quantities as you buy.">
        <source></source>
        <translation>Tunaweka orodha kamili ya dawa za Kenya kwenye bidhaa zako. Ongeza bei na idadi unaponunua.</translation>
    </message>
    <message id="Use a different account">
        <source></source>
        <translation>Tumia akaunti nyingine</translation>
    </message>
    <message id="Please type the pharmacy name.">
        <source></source>
        <translation>Tafadhali andika jina la famasia.</translation>
    </message>
    <message id="&quot;%1&quot; is not a number. Use figures, such as 12.5.">
        <source></source>
        <translation>&quot;%1&quot; si nambari. Tumia tarakimu, kama 12.5.</translation>
    </message>
    <message id="&quot;%1&quot; is not a date. Pick the date.">
        <source></source>
        <translation>&quot;%1&quot; si tarehe. Chagua tarehe.</translation>
    </message>
    <message id="Choose the scanned prescription">
        <source></source>
        <translation>Chagua agizo la daktari lililoskaniwa</translation>
    </message>
    <message id="%1: &quot;%2&quot; in %3 is not a number.">
        <source></source>
        <translation>%1: &quot;%2&quot; katika %3 si nambari.</translation>
    </message>
    <message id="&quot;%1&quot; in Discount is not a number.">
        <source></source>
        <translation>&quot;%1&quot; katika Punguzo si nambari.</translation>
    </message>
    <message id="&quot;%1&quot; in Amount paid now is not a number.">
        <source></source>
        <translation>&quot;%1&quot; katika Lipwa sasa si nambari.</translation>
    </message>
    <message id="Choose the price list">
        <source></source>
        <translation>Chagua orodha ya bei</translation>
    </message>
    <message id="The barcode could not be made.">
        <source></source>
        <translation>Barcode haikuweza kutengenezwa.</translation>
    </message>
    <message id="The medicine has no code to print.">
        <source></source>
        <translation>Dawa hii haina msimbo wa kuchapisha.</translation>
    </message>
    <message id="The code is too long for a shelf label (at most %1 characters).">
        <source></source>
        <translation>Msimbo ni mrefu mno kwa lebo ya rafu (isizidi herufi %1).</translation>
    </message>
    <message id="Pharmacy sales, stock and books in one place">
        <source></source>
        <translation>Mauzo, bidhaa na hesabu za famasia mahali pamoja</translation>
    </message>
    <message id="M-Pesa">
        <source></source>
        <translation>M-Pesa</translation>
    </message>
    <message id="All tills">
        <source></source>
        <translation>Kaunta zote</translation>
    </message>
    <message id="Main till">
        <source></source>
        <translation>Kaunta kuu</translation>
    </message>
    <message id="Showing the first %1 of %2 rows; Excel and Print / PDF cover them all.">
        <source></source>
        <translation>Inaonyesha safu %1 za kwanza kati ya %2; Excel na Chapisha / PDF zinazijumuisha zote.</translation>
    </message>
    <message id="Customer display opened to the shop network">
        <source></source>
        <translation>Skrini ya mteja imefunguliwa kwa mtandao wa duka</translation>
    </message>
    <message id="Customer display closed to this computer only">
        <source></source>
        <translation>Skrini ya mteja imefungwa kwa kompyuta hii pekee</translation>
    </message>
    <message id="Drawer test">
        <source></source>
        <translation>Jaribio la droo</translation>
    </message>
    <message id="Reopened the day">
        <source></source>
        <translation>Amefungua siku tena</translation>
    </message>
    <message id="Wrong manager PIN">
        <source></source>
        <translation>PIN ya meneja si sahihi</translation>
    </message>
    <message id="Manager approved">
        <source></source>
        <translation>Meneja ameidhinisha</translation>
    </message>
    <message id="Changed manager PIN">
        <source></source>
        <translation>Amebadilisha PIN ya meneja</translation>
    </message>
    <message id="Added %1">
        <source></source>
        <translation>Ameongeza %1</translation>
    </message>
    <message id="Changed %1">
        <source></source>
        <translation>Amebadilisha %1</translation>
    </message>
    <message id="Deleted %1">
        <source></source>
        <translation>Amefuta %1</translation>
    </message>
    <message id="Changed credit limit">
        <source></source>
        <translation>Amebadilisha kikomo cha mkopo</translation>
    </message>
    <message id="Changed loyalty settings">
        <source></source>
        <translation>Amebadilisha mipangilio ya pointi</translation>
    </message>
    <message id="Replaced day closing">
        <source></source>
        <translation>Amebadilisha ufungaji wa siku</translation>
    </message>
    <message id="Opened shift">
        <source></source>
        <translation>Amefungua zamu</translation>
    </message>
    <message id="Closed shift">
        <source></source>
        <translation>Amefunga zamu</translation>
    </message>
    <message id="Changed in Refill Reminders">
        <source></source>
        <translation>Amebadilisha katika Vikumbusho vya Dawa</translation>
    </message>
    <message id="Attached prescription scan">
        <source></source>
        <translation>Ameambatisha picha ya agizo</translation>
    </message>
    <message id="Added purchase order">
        <source></source>
        <translation>Ameongeza oda ya ununuzi</translation>
    </message>
    <message id="Added quotation">
        <source></source>
        <translation>Ameongeza nukuu ya bei</translation>
    </message>
    <message id="Marked down near-expiry batch">
        <source></source>
        <translation>Amepunguza bei ya batch inayokaribia kuisha muda</translation>
    </message>
    <message id="Changed medicine prices">
        <source></source>
        <translation>Amebadilisha bei za dawa</translation>
    </message>
    <message id="Changed medicine">
        <source></source>
        <translation>Amebadilisha dawa</translation>
    </message>
    <message id="Changed stock batch">
        <source></source>
        <translation>Amebadilisha batch ya bidhaa</translation>
    </message>
    <message id="Added purchase orders">
        <source></source>
        <translation>Ameongeza oda za ununuzi</translation>
    </message>
    <message id="Stock adjusted">
        <source></source>
        <translation>Bidhaa zimerekebishwa</translation>
    </message>
    <message id="Added pack">
        <source></source>
        <translation>Ameongeza kifurushi</translation>
    </message>
    <message id="Converted stock to single units">
        <source></source>
        <translation>Amegeuza bidhaa kuwa vipande kimoja kimoja</translation>
    </message>
    <message id="Bulk price update">
        <source></source>
        <translation>Bei zimebadilishwa kwa wingi</translation>
    </message>
    <message id="Batch released from hold">
        <source></source>
        <translation>Batch imeachiliwa</translation>
    </message>
    <message id="Marked medicines as Controlled (DDA)">
        <source></source>
        <translation>Dawa zimewekwa kuwa Zinazodhibitiwa (DDA)</translation>
    </message>
    <message id="Recorded prescription">
        <source></source>
        <translation>Amerekodi agizo</translation>
    </message>
    <message id="pharmacy details">
        <source></source>
        <translation>maelezo ya famasia</translation>
    </message>
    <message id="password">
        <source></source>
        <translation>nenosiri</translation>
    </message>
    <message id="staff member">
        <source></source>
        <translation>mfanyakazi</translation>
    </message>
    <message id="customer or supplier">
        <source></source>
        <translation>mteja au msambazaji</translation>
    </message>
    <message id="payment type">
        <source></source>
        <translation>aina ya malipo</translation>
    </message>
    <message id="tax">
        <source></source>
        <translation>kodi</translation>
    </message>
    <message id="stock batch">
        <source></source>
        <translation>batch ya bidhaa</translation>
    </message>
    <message id="stock">
        <source></source>
        <translation>bidhaa</translation>
    </message>
    <message id="Excel import">
        <source></source>
        <translation>uingizaji kutoka Excel</translation>
    </message>
    <message id="sale return">
        <source></source>
        <translation>rejesho la mauzo</translation>
    </message>
    <message id="purchase">
        <source></source>
        <translation>ununuzi</translation>
    </message>
    <message id="purchase return">
        <source></source>
        <translation>rejesho la ununuzi</translation>
    </message>
    <message id="debt payment">
        <source></source>
        <translation>malipo ya deni</translation>
    </message>
    <message id="expense">
        <source></source>
        <translation>matumizi</translation>
    </message>
    <message id="income">
        <source></source>
        <translation>mapato</translation>
    </message>
    <message id="Clock looks wrong">
        <source></source>
        <translation>Saa inaonekana si sahihi</translation>
    </message>
    <message id="Opened cash drawer">
        <source></source>
        <translation>Amefungua droo ya pesa</translation>
    </message>
    <message id="Allergy warning overridden">
        <source></source>
        <translation>Onyo la mzio limepuuzwa</translation>
    </message>
    <message id="Added to %1">
        <source></source>
        <translation>Ameongeza kwenye %1</translation>
    </message>
    <message id="Changed in %1">
        <source></source>
        <translation>Amebadilisha katika %1</translation>
    </message>
    <message id="Added customer or supplier">
        <source></source>
        <translation>Ameongeza mteja au msambazaji</translation>
    </message>
    <message id="Returned expired stock to supplier">
        <source></source>
        <translation>Amerudisha kwa msambazaji bidhaa zilizoisha muda</translation>
    </message>
    <message id="Wrote off stock">
        <source></source>
        <translation>Amefuta bidhaa kwenye hesabu</translation>
    </message>
    <message id="Higher risk of serious bleeding.">
        <source></source>
        <translation>Hatari kubwa zaidi ya kutokwa na damu nyingi.</translation>
    </message>
    <message id="Avoid if possible. Refer to the prescriber.">
        <source></source>
        <translation>Epuka ikiwezekana. Mpeleke kwa aliyeandika agizo.</translation>
    </message>
    <message id="The anticoagulant effect can rise sharply.">
        <source></source>
        <translation>Nguvu ya dawa ya kuzuia damu kuganda inaweza kupanda sana.</translation>
    </message>
    <message id="Refer to the prescriber. INR monitoring is needed.">
        <source></source>
        <translation>Mpeleke kwa aliyeandika agizo. INR inahitaji kupimwa.</translation>
    </message>
    <message id="The anticoagulant effect can fall.">
        <source></source>
        <translation>Nguvu ya dawa ya kuzuia damu kuganda inaweza kupungua.</translation>
    </message>
    <message id="Potassium can rise to dangerous levels.">
        <source></source>
        <translation>Potasiamu inaweza kupanda hadi kiwango cha hatari.</translation>
    </message>
    <message id="Confirm with the prescriber. Potassium should be monitored.">
        <source></source>
        <translation>Thibitisha na aliyeandika agizo. Potasiamu inapaswa kupimwa.</translation>
    </message>
    <message id="Weaker blood pressure control and possible kidney harm.">
        <source></source>
        <translation>Udhibiti dhaifu wa shinikizo la damu na huenda figo zikaathirika.</translation>
    </message>
    <message id="Prefer paracetamol where suitable. Advise on kidney risk.">
        <source></source>
        <translation>Pendelea paracetamol inapofaa. Mshauri kuhusu hatari kwa figo.</translation>
    </message>
    <message id="Serious bone marrow toxicity.">
        <source></source>
        <translation>Sumu kali kwa uboho.</translation>
    </message>
    <message id="Avoid. Refer to the prescriber.">
        <source></source>
        <translation>Epuka. Mpeleke kwa aliyeandika agizo.</translation>
    </message>
    <message id="Methotrexate levels can rise.">
        <source></source>
        <translation>Kiwango cha methotrexate kinaweza kupanda.</translation>
    </message>
    <message id="Confirm with the prescriber.">
        <source></source>
        <translation>Thibitisha na aliyeandika agizo.</translation>
    </message>
    <message id="Higher risk of serious muscle damage.">
        <source></source>
        <translation>Hatari kubwa zaidi ya madhara makubwa kwa misuli.</translation>
    </message>
    <message id="Refer to the prescriber. The statin may need to be paused.">
        <source></source>
        <translation>Mpeleke kwa aliyeandika agizo. Huenda statin ikahitaji kusimamishwa kwa muda.</translation>
    </message>
    <message id="Severe drop in blood pressure.">
        <source></source>
        <translation>Shinikizo la damu kushuka sana.</translation>
    </message>
    <message id="Do not supply together.">
        <source></source>
        <translation>Usizitoe pamoja.</translation>
    </message>
    <message id="The contraceptive can fail.">
        <source></source>
        <translation>Dawa ya kuzuia mimba inaweza kushindwa kufanya kazi.</translation>
    </message>
    <message id="Advise a reliable non-hormonal method and refer.">
        <source></source>
        <translation>Shauri njia ya uhakika isiyo ya homoni na umpeleke kwa mtaalamu.</translation>
    </message>
    <message id="HIV treatment levels can fall.">
        <source></source>
        <translation>Kiwango cha dawa za VVU kinaweza kushuka.</translation>
    </message>
    <message id="Refer to the HIV or TB clinician.">
        <source></source>
        <translation>Mpeleke kwa mhudumu wa kliniki ya VVU au TB.</translation>
    </message>
    <message id="The antibiotic is poorly absorbed.">
        <source></source>
        <translation>Antibiotiki haifyonzwi vizuri.</translation>
    </message>
    <message id="Separate the doses by several hours, as directed by your reference.">
        <source></source>
        <translation>Tenganisha dozi kwa saa kadhaa, kama marejeo yako yanavyoelekeza.</translation>
    </message>
    <message id="Less thyroid hormone is absorbed.">
        <source></source>
        <translation>Homoni ya tezi inayofyonzwa inapungua.</translation>
    </message>
    <message id="Separate the doses by about four hours.">
        <source></source>
        <translation>Tenganisha dozi kwa takriban saa nne.</translation>
    </message>
    <message id="Digoxin levels can reach toxic range.">
        <source></source>
        <translation>Kiwango cha digoxin kinaweza kufikia kiwango cha sumu.</translation>
    </message>
    <message id="Refer to the prescriber.">
        <source></source>
        <translation>Mpeleke kwa aliyeandika agizo.</translation>
    </message>
    <message id="Low potassium raises the risk of digoxin toxicity.">
        <source></source>
        <translation>Potasiamu ikiwa chini huongeza hatari ya sumu ya digoxin.</translation>
    </message>
    <message id="Confirm potassium is being monitored.">
        <source></source>
        <translation>Hakikisha potasiamu inapimwa.</translation>
    </message>
    <message id="Lithium levels can reach toxic range.">
        <source></source>
        <translation>Kiwango cha lithium kinaweza kufikia kiwango cha sumu.</translation>
    </message>
    <message id="Refer to the prescriber. Levels need monitoring.">
        <source></source>
        <translation>Mpeleke kwa aliyeandika agizo. Viwango vinahitaji kupimwa.</translation>
    </message>
    <message id="Risk of serotonin syndrome and seizures.">
        <source></source>
        <translation>Hatari ya sindromu ya serotonin na degedege.</translation>
    </message>
    <message id="Higher risk of stomach bleeding.">
        <source></source>
        <translation>Hatari kubwa zaidi ya kutokwa na damu tumboni.</translation>
    </message>
    <message id="Consider an alternative pain reliever.">
        <source></source>
        <translation>Fikiria dawa nyingine ya maumivu.</translation>
    </message>
    <message id="Clopidogrel can work less well.">
        <source></source>
        <translation>Clopidogrel inaweza kufanya kazi kwa udhaifu.</translation>
    </message>
    <message id="Consider another acid reducer, with the prescriber.">
        <source></source>
        <translation>Fikiria dawa nyingine ya kupunguza asidi, pamoja na aliyeandika agizo.</translation>
    </message>
    <message id="Higher risk of bleeding.">
        <source></source>
        <translation>Hatari kubwa zaidi ya kutokwa na damu.</translation>
    </message>
    <message id="Confirm the combination is intended.">
        <source></source>
        <translation>Hakikisha mchanganyiko huu umekusudiwa.</translation>
    </message>
    <message id="Blood sugar can fall too low.">
        <source></source>
        <translation>Sukari ya damu inaweza kushuka kupita kiasi.</translation>
    </message>
    <message id="Advise on low sugar symptoms and monitoring.">
        <source></source>
        <translation>Mshauri kuhusu dalili za sukari kushuka na jinsi ya kuipima.</translation>
    </message>
    <message id="Very slow heart rate or heart failure.">
        <source></source>
        <translation>Mapigo ya moyo ya polepole sana au moyo kushindwa kufanya kazi.</translation>
    </message>
    <message id="The reliever works less well and asthma can worsen.">
        <source></source>
        <translation>Dawa ya kupunguza pumu hufanya kazi kwa udhaifu na pumu inaweza kuzidi.</translation>
    </message>
    <message id="Refer to the prescriber. A dose change is usually needed.">
        <source></source>
        <translation>Mpeleke kwa aliyeandika agizo. Kwa kawaida dozi inahitaji kubadilishwa.</translation>
    </message>
    <message id="Theophylline levels can reach toxic range.">
        <source></source>
        <translation>Kiwango cha theophylline kinaweza kufikia kiwango cha sumu.</translation>
    </message>
    <message id="Heavy sedation and slowed breathing.">
        <source></source>
        <translation>Usingizi mzito na kupumua polepole.</translation>
    </message>
    <message id="Confirm with the prescriber. Counsel the patient.">
        <source></source>
        <translation>Thibitisha na aliyeandika agizo. Mshauri mgonjwa.</translation>
    </message>
    <message id="Possible effect on heart rhythm.">
        <source></source>
        <translation>Huenda ikaathiri mapigo ya moyo.</translation>
    </message>
    <message id="Check timing with your reference or the prescriber.">
        <source></source>
        <translation>Hakikisha muda wa kumeza kwa marejeo yako au kwa aliyeandika agizo.</translation>
    </message>
    <message id="Damaged">
        <source></source>
        <translation>Zimeharibika</translation>
    </message>
    <message id="Theft or loss">
        <source></source>
        <translation>Wizi au upotevu</translation>
    </message>
    <message id="Returned to supplier">
        <source></source>
        <translation>Zimerudishwa kwa msambazaji</translation>
    </message>
    <message id="Donated">
        <source></source>
        <translation>Zimetolewa msaada</translation>
    </message>
    <message id="In range">
        <source></source>
        <translation>Ndani ya kiwango</translation>
    </message>
    <message id="Out of range">
        <source></source>
        <translation>Nje ya kiwango</translation>
    </message>
</context>
</TS>
